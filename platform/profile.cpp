/*
 * Loads an INI file into a map of sections and answers lookups from that map. A write reloads the
 * file, changes one key and saves the whole map through a temporary file or its fallbacks. Because
 * the text is rebuilt from the map, comment lines and lines without '=' do not survive a write,
 * and sections and keys come out sorted.
 */
#include "platform/profile.h"

#include "platform/atomic_file.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace hx {
namespace {

// Dropping '\r' matters for files with CRLF line ends, since std::getline removes only the '\n'.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Creates every missing folder of path; returns false with errno set on failure.
bool MakeFolders(const std::string& path) {
    if (path.empty()) return true;
    struct stat st;
    // The comma expression sets errno before yielding false, so a plain file in the way is
    // reported as ENOTDIR.
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) || (errno = ENOTDIR, false);
    // Parents come first: "/a/b" makes "/a" before itself. A slash at position 0 is the root and
    // ends the recursion.
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash)))
        return false;
    // EEXIST counts as success because another process may create the folder between stat and
    // mkdir.
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

} // namespace

std::string ConfigFolder() {
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("HARMOLITH_CONFIG_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/Harmolith";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/Harmolith";
}

Profile::Profile(std::string program) {
    path_ = ConfigFolder() + "/" + program + ".ini";
    Reload();
}

Profile Profile::AtPath(std::string path) {
    Profile p;
    p.path_ = std::move(path);
    p.Reload();
    return p;
}

void Profile::Reload() {
    sections_.clear();
    std::ifstream in(path_);
    std::string line, section;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        if (t.front() == '[' && t.back() == ']') {
            section = Trim(t.substr(1, t.size() - 2));
            // Creates the section even if no key follows, so that Save keeps its header.
            sections_[section];
            continue;
        }
        size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        // Only the first '=' splits: "a=b=c" stores "b=c" under "a". A repeated key keeps its last
        // value.
        sections_[section][Trim(t.substr(0, eq))] = Trim(t.substr(eq + 1));
    }
}

bool Profile::Has(const std::string& section, const std::string& key) const {
    auto s = sections_.find(section);
    return s != sections_.end() && s->second.count(key);
}

int64_t Profile::GetInt(const std::string& section, const std::string& key, int64_t def) const {
    auto s = sections_.find(section);
    if (s == sections_.end()) return def;
    auto k = s->second.find(key);
    if (k == s->second.end()) return def;
    const std::string& v = k->second;
    int64_t value = 0;
    const char* first = v.data();
    // std::from_chars accepts a minus sign but no plus, so a plus is stepped over here.
    if (!v.empty() && v[0] == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, v.data() + v.size(), value);
    // The whole value must be consumed: "12x" stops at the 'x' and yields def, as do an empty
    // value and a number beyond int64_t.
    if (ec != std::errc() || ptr != v.data() + v.size() || first == v.data() + v.size()) return def;
    return value;
}

std::string Profile::GetString(const std::string& section, const std::string& key,
                               const std::string& def) const {
    auto s = sections_.find(section);
    if (s == sections_.end()) return def;
    auto k = s->second.find(key);
    return k == s->second.end() ? def : k->second;
}

bool Profile::WriteInt(const std::string& section, const std::string& key, int64_t value) {
    return WriteString(section, key, std::to_string(value));
}

bool Profile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
    Reload(); // keep what other writers (the other program, recent files) stored meanwhile
    std::string clean = value;
    // A line break inside a value would make its remainder a separate line at the next load.
    for (char& c : clean)
        if (c == '\n' || c == '\r') c = ' ';
    sections_[section][key] = clean;
    return Save();
}

bool Profile::Save() {
    std::ostringstream out;
    bool first = true;
    for (const auto& [name, keys] : sections_) {
        if (!first) out << '\n';
        first = false;
        out << '[' << name << "]\n";
        for (const auto& [key, value] : keys)
            out << key << '=' << value << '\n';
    }
    size_t slash = path_.find_last_of('/');
    if (slash != std::string::npos && !MakeFolders(path_.substr(0, slash))) {
        error_ = "Cannot create folder for " + path_ + ": " + std::strerror(errno);
        return false;
    }
    std::string why;
    if (!WriteFileAtomically(path_, out.str(), &why)) {
        error_ = "Cannot write " + path_ + ": " + why;
        return false;
    }
    error_.clear();
    return true;
}

} // namespace hx
