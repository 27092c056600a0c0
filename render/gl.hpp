// The GL ES 3 header for both targets (Mesa's libGLESv2 natively, WebGL2 on the web), and the
// small helpers shared by the renderer's parts.
#pragma once

#include <GLES3/gl3.h>

#include <string>

namespace render::gl {

// Compiles and links a program; on failure returns 0 and writes the log to *error.
GLuint buildProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                    std::string* error);

// The same in two halves, so that many programs build at once: startProgram hands both shaders
// and the link to the driver without waiting for any of them (with KHR_parallel_shader_compile
// the browser compiles them on threads of its own); finishProgram then waits for one, reads its
// status and returns the program, or 0 with the log in *error (and deletes it).
struct PendingProgram {
    const char* name = "";
    GLuint program = 0, vertex = 0, fragment = 0;
};
PendingProgram startProgram(const char* name, const char* vertexSource, const char* fragmentSource);
GLuint finishProgram(PendingProgram& pending, std::string* error);

} // namespace render::gl
