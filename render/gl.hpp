// The GL ES 3 header for both targets (Mesa's libGLESv2 natively, WebGL2 on the web), and the
// small helpers shared by the renderer's parts.
#pragma once

#include <GLES3/gl3.h>

#include <string>

namespace render::gl {

// Compiles and links a program; on failure returns 0 and writes the log to *error.
GLuint buildProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                    std::string* error);

} // namespace render::gl
