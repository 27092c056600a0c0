#include "engine/url.hpp"

namespace lv {

namespace {

bool isAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Dot-separated labels of letters, digits and inner hyphens.
bool isPlainHost(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    size_t start = 0;
    for (;;) {
        size_t dot = host.find('.', start);
        std::string_view label = host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!isAlnum(c) && c != '-') return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

} // namespace

std::optional<std::string> httpsOrigin(std::string_view setting) {
    constexpr std::string_view scheme = "https://";
    if (setting.substr(0, scheme.size()) != scheme) return std::nullopt;
    std::string_view rest = setting.substr(scheme.size());
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    std::string_view host = rest;
    if (size_t colon = rest.find(':'); colon != std::string_view::npos) {
        host = rest.substr(0, colon);
        std::string_view port = rest.substr(colon + 1);
        if (port.empty() || port.size() > 5) return std::nullopt;
        long value = 0;
        for (char c : port) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535) return std::nullopt;
    }
    if (!isPlainHost(host)) return std::nullopt;
    return std::string(scheme) + std::string(rest);
}

bool hasScheme(std::string_view url, std::string_view scheme) {
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != scheme[i]) return false;
    }
    return true;
}

} // namespace lv
