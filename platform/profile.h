// A program's settings: an INI file of named sections holding keys with decimal integer
// or string values. Stored as <config dir>/<program>.ini where the config dir is
// $HARMOLITH_CONFIG_DIR, else $XDG_CONFIG_HOME/Harmolith, else ~/.config/Harmolith.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace hx {

std::string ConfigFolder();

class Profile {
public:
    // Reads <ConfigFolder()>/<program>.ini if it exists.
    explicit Profile(std::string program);
    // Reads (and later writes) the given file.
    static Profile AtPath(std::string path);

    const std::string& Path() const { return path_; }

    // A missing key, or a value that is not a decimal integer in range, yields def.
    int64_t GetInt(const std::string& section, const std::string& key, int64_t def) const;
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& def) const;
    bool Has(const std::string& section, const std::string& key) const;

    // Each write updates the file at once, keeping every other section and key.
    // Returns false (with LastError() set) when the file cannot be written.
    bool WriteInt(const std::string& section, const std::string& key, int64_t value);
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    const std::string& LastError() const { return error_; }

    void Reload();

private:
    Profile() = default;
    bool Save();

    std::string path_;
    std::map<std::string, std::map<std::string, std::string>> sections_;
    std::string error_;
};

} // namespace hx
