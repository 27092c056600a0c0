// PNG output through stb_image_write, whose implementation this file compiles.
#include "render/renderer.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdio>

namespace render {

// Takes tightly packed RGBA, 4 bytes a pixel: a 2 × 2 image needs 16 bytes, and further bytes in
// `rgba` are ignored.
bool encodePng(int w, int h, const std::vector<uint8_t>& rgba, std::vector<uint8_t>& png,
               std::string* error) {
    png.clear();
    if (w <= 0 || h <= 0 || rgba.size() < size_t(w) * size_t(h) * 4) {
        if (error) *error = "no pixels to write";
        return false;
    }
    // Without captures the lambda converts to the C callback stb expects, so the vector travels
    // through `context`. Appending works for however many pieces arrive.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    if (!stbi_write_png_to_func(append, &png, w, h, 4, rgba.data(), w * 4) || png.empty()) {
        if (error) *error = "the PNG could not be encoded";
        return false;
    }
    return true;
}

bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba, std::string* error) {
    std::vector<uint8_t> png;
    if (!encodePng(w, h, rgba, png, error)) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose() writes out what is still buffered and may fail doing so, hence its result counts
    // too. It stands before `&& ok` so that the file is closed even after a failed write.
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace render
