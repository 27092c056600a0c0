// A key-value store kept in one file (the desktop shell's store and lorvane-cli's --kv FILE).
//
// The file is chosen once, by whoever makes the store; keys and values are data inside it and
// never take part in naming a file. Every change rewrites the whole file atomically: the new
// content goes to a temporary file beside it, which then replaces the old one by rename, so a
// crash leaves either the old or the new content. When writing fails, set() returns false and
// the store keeps its previous value.
//
// Format: UTF-8 text, one entry per line, "key<TAB>value", where backslash, tab, carriage return
// and line feed inside a key or value are written \\, \t, \r and \n.
#pragma once

#include "engine/services.hpp"

#include <map>
#include <string>

namespace lv {

class FileStore : public KeyValueStore {
  public:
    explicit FileStore(std::string path) : path_(std::move(path)) {}

    // Reads the file. A missing file is an empty store (created on the first set). Returns an
    // empty string on success, otherwise a sentence naming the file and what is wrong with it;
    // the store is then left empty. `malformed`, when given, tells whether the file was read but
    // its content is not a store (as against a file that cannot be read at all).
    std::string load(bool* malformed = nullptr);

    std::optional<std::string> get(const std::string& key) const override;
    bool set(const std::string& key, const std::string& value) override;

    const std::string& path() const { return path_; }

    static std::string escape(const std::string& s);
    // nullopt for a malformed escape.
    static std::optional<std::string> unescape(const std::string& s);

  private:
    bool write(const std::map<std::string, std::string>& values) const;
    std::string path_;
    std::map<std::string, std::string> values_;
};

} // namespace lv
