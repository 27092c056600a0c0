#include "driver/file_store.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lv {

std::string FileStore::escape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::optional<std::string> FileStore::unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i == s.size()) return std::nullopt;
        switch (s[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

std::string FileStore::load(bool* malformed) {
    values_.clear();
    if (malformed) *malformed = false;
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) {
        if (ec) return "cannot read the key-value file " + path_ + ": " + ec.message();
        return {};
    }
    if (std::filesystem::is_directory(path_, ec)) return "the key-value file " + path_ + " is a directory";
    std::ifstream in(path_, std::ios::binary);
    if (!in) return "cannot read the key-value file " + path_;
    std::map<std::string, std::string> values;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        auto tab = line.find('\t');
        std::optional<std::string> key, value;
        if (tab != std::string::npos) {
            key = unescape(line.substr(0, tab));
            value = unescape(line.substr(tab + 1));
        }
        if (!key || !value || line.find('\t', tab + 1) != std::string::npos) {
            if (malformed) *malformed = true;
            return "the key-value file " + path_ + " is malformed at line " + std::to_string(number) +
                   " (expected key<TAB>value)";
        }
        values[*key] = *value;
    }
    if (in.bad()) return "cannot read the key-value file " + path_;
    values_ = std::move(values);
    return {};
}

std::optional<std::string> FileStore::get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool FileStore::set(const std::string& key, const std::string& value) {
    auto next = values_;
    next[key] = value;
    if (!write(next)) return false;
    values_ = std::move(next);
    return true;
}

bool FileStore::write(const std::map<std::string, std::string>& values) const {
    const std::string temp = path_ + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        for (auto& [k, v] : values) out << escape(k) << '\t' << escape(v) << '\n';
        out.flush();
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path_, ec);
    if (ec) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace lv
