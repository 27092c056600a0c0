// PNG output through stb_image_write, whose implementation this file compiles.
#include "render/renderer.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace render {

bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba, std::string* error) {
    if (w <= 0 || h <= 0 || rgba.size() < size_t(w) * size_t(h) * 4) {
        if (error) *error = "no pixels to write";
        return false;
    }
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace render
