/*
 * Keeps each registry root as a list of keys with their values, stored in one text file per root.
 * Every read loads the whole file afresh, and every change goes through modifyTree, which locks a
 * separate lock file, loads the tree, applies the change and saves it through a temporary file
 * renamed over the old one. A Registry object holds only its root, the normalised path of the open
 * key and an open flag, so each call sees other processes' changes. Names match without case and
 * keep their first stored spelling.
 */
#include "platform/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace platform {

namespace {

// The file of a root holds one record per line:
//   K <key path>            starts a key ("" is the root itself)
//   S <name> <text>         a text value of the key above
//   I <name> <decimal>      an integer value of the key above
// Fields escape "%", blanks, control bytes and DEL as "%XX", so any byte fits.
struct Value {
    std::string name;
    // Selects which of `text` or `number` holds the value; the other stays at its default.
    bool isText = true;
    std::string text;
    int32_t number = 0;
};

struct Key {
    std::string path;  // names joined by "\", no leading "\"
    std::vector<Value> values;
};

using Tree = std::vector<Key>;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// "\A\\B\" -> "A\B": drops leading, trailing and repeated separators.
std::string normalisePath(const std::string& key) {
    std::string out;
    std::string part;
    auto flush = [&] {
        if (part.empty()) return;
        if (!out.empty()) out += '\\';
        out += part;
        part.clear();
    };
    for (char c : key) {
        if (c == '\\') flush();
        else part += c;
    }
    flush();
    return out;
}

// True when `path` lies below `parent` (or is it, when `orSelf`).
bool isBelow(const std::string& path, const std::string& parent, bool orSelf) {
    // The empty path is the root, parent of every non-empty path.
    if (parent.empty()) return orSelf || !path.empty();
    if (path.size() < parent.size() || !sameName(path.substr(0, parent.size()), parent)) return false;
    if (path.size() == parent.size()) return orSelf;
    // The prefix must end at a separator: parent "A" contains "A\B" but not "AB".
    return path[parent.size()] == '\\';
}

std::string escape(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        // Space is escaped too, so fields can be split on single spaces, and newline is escaped so
        // each record stays on one line. Example: "a b" becomes "a%20b".
        if (c <= 0x20 || c == 0x7F || c == '%') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool unescape(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // A "%" needs two more characters; "%4" at the end rejects the whole field.
        if (i + 2 >= s.size()) return false;
        const int hi = hexDigit(s[i + 1]);
        const int lo = hexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

const char* rootName(RegistryRoot root) {
    switch (root) {
        case RegistryRoot::CurrentUser: return "HKEY_CURRENT_USER";
        case RegistryRoot::LocalMachine: return "HKEY_LOCAL_MACHINE";
        case RegistryRoot::ClassesRoot: return "HKEY_CLASSES_ROOT";
        case RegistryRoot::Users: return "HKEY_USERS";
    }
    // Reached only for a value outside the four enumerators.
    return "HKEY_CURRENT_USER";
}

std::string rootFile(RegistryRoot root) { return registryDirectory() + "/" + rootName(root) + ".reg"; }

Key* findKey(Tree& tree, const std::string& path) {
    for (Key& k : tree)
        if (sameName(k.path, path)) return &k;
    return nullptr;
}

const Key* findKey(const Tree& tree, const std::string& path) {
    for (const Key& k : tree)
        if (sameName(k.path, path)) return &k;
    return nullptr;
}

Value* findValue(Key& key, const std::string& name) {
    for (Value& v : key.values)
        if (sameName(v.name, name)) return &v;
    return nullptr;
}

const Value* findValue(const Key& key, const std::string& name) {
    for (const Value& v : key.values)
        if (sameName(v.name, name)) return &v;
    return nullptr;
}

// Creates the key and its parents as needed.
Key& ensureKey(Tree& tree, const std::string& path) {
    if (Key* k = findKey(tree, path)) return *k;
    const size_t cut = path.rfind('\\');
    // Parents are made first, recursively up to the root key "", so the tree holds every ancestor
    // of a key before the key itself. Example: "A\B" on an empty tree adds "", "A", then "A\B".
    if (!path.empty()) ensureKey(tree, cut == std::string::npos ? std::string() : path.substr(0, cut));
    tree.push_back(Key{path, {}});
    return tree.back();
}

bool parseInt32(const std::string& text, int32_t& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    // Decimal only, unlike the ini parser; the whole field must be consumed and fit 32 bits.
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// Adds one line of a root's file to the tree; false when it does not parse.
bool parseLine(const std::string& line, Tree& tree, Key*& current) {
    // Every record is a type letter, a space, then its fields.
    if (line.size() < 2 || line[1] != ' ') return false;
    const std::string rest = line.substr(2);
    if (line[0] == 'K') {
        std::string path;
        if (!unescape(rest, path)) return false;
        current = &ensureKey(tree, normalisePath(path));
        return true;
    }
    // Names are escaped, so the first raw space ends the name.
    const size_t gap = rest.find(' ');
    if (gap == std::string::npos) return false;
    Value v;
    std::string field;
    if (!unescape(rest.substr(0, gap), v.name) || !unescape(rest.substr(gap + 1), field)) return false;
    if (line[0] == 'S') {
        v.text = field;
    } else if (line[0] == 'I') {
        v.isText = false;
        if (!parseInt32(field, v.number)) return false;
    } else {
        return false;
    }
    // A value line before any key line lands on the root key.
    if (current == nullptr) current = &ensureKey(tree, "");
    // A name repeated in the file takes the later line's value.
    if (Value* old = findValue(*current, v.name)) *old = v;
    else current->values.push_back(v);
    return true;
}

// Reads a root's file; a missing file is an empty tree. Lines that do not
// parse are skipped; `damaged`, when given, tells whether there were any or
// the file could not be opened.
Tree loadTree(RegistryRoot root, bool* damaged = nullptr) {
    Tree tree;
    const std::string file = rootFile(root);
    std::ifstream in(file, std::ios::binary);
    // An unopenable file counts as damaged only when it exists; a missing one is simply empty.
    bool skipped = !in.is_open() && std::filesystem::exists(file);
    std::string line;
    Key* current = nullptr;
    while (std::getline(in, line))
        if (!line.empty() && !parseLine(line, tree, current)) skipped = true;
    if (damaged != nullptr) *damaged = skipped;
    return tree;
}

// A file that did not read whole is kept beside as "<name>.bad" before it is
// rewritten without what could not be read.
void keepDamagedFile(RegistryRoot root) {
    const std::string file = rootFile(root);
    const std::string kept = file + ".bad";
    if (std::rename(file.c_str(), kept.c_str()) == 0)
        std::cerr << "Warning: the registry file " << file << " could not be read whole; it was kept as " << kept
                  << " and written again with what could be read\n";
}

bool saveTree(RegistryRoot root, const Tree& tree) {
    std::ostringstream out;
    for (const Key& k : tree) {
        out << "K " << escape(k.path) << '\n';
        for (const Value& v : k.values) {
            if (v.isText) out << "S " << escape(v.name) << ' ' << escape(v.text) << '\n';
            else out << "I " << escape(v.name) << ' ' << v.number << '\n';
        }
    }
    const std::string file = rootFile(root);
    const std::string temporary = file + ".tmp";
    {
        // Writing a side file and renaming it over the real one means readers, which take no lock,
        // see either the old file or the new one whole.
        std::ofstream f(temporary, std::ios::binary | std::ios::trunc);
        f << out.str();
        f.flush();
        // The stream's scope closes it before the rename; a failed write returns here and leaves
        // the existing file as it was.
        if (!f) return false;
    }
    return std::rename(temporary.c_str(), file.c_str()) == 0;
}

// Runs `change` on the root's tree under the root's lock and saves the tree
// when `change` returns true.
template <typename Change>
bool modifyTree(RegistryRoot root, Change change) {
    std::error_code ignored;
    std::filesystem::create_directories(registryDirectory(), ignored);
    // The lock lives in its own file because each save replaces the data file by rename; a lock on
    // the data file would stay with the replaced one.
    const std::string lockPath = registryDirectory() + "/" + rootName(root) + ".lock";
    const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) return false;
    int rc;
    do {
        // A signal interrupting the wait retries it; any other error leaves ok false and skips the
        // change.
        rc = ::flock(lockFd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    bool ok = false;
    if (rc == 0) {
        bool damaged = false;
        Tree tree = loadTree(root, &damaged);
        // A change returning false means nothing changed, so the file, damaged or not, is left
        // untouched.
        if (change(tree)) {
            // A damaged file is kept aside only when it is about to be overwritten.
            if (damaged) keepDamagedFile(root);
            ok = saveTree(root, tree);
        }
    }
    ::close(lockFd);  // releases the lock
    return ok;
}

}  // namespace

std::optional<RegistryRoot> registryRootFromName(const std::string& name) {
    for (RegistryRoot r : {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine, RegistryRoot::ClassesRoot,
                           RegistryRoot::Users})
        if (sameName(name, rootName(r))) return r;
    return std::nullopt;
}

std::string registryDirectory() {
    // A non-empty override variable wins; then XDG_CONFIG_HOME, then HOME plus "/.config", and
    // with neither set the current folder.
    if (const char* dir = std::getenv("OVIS_REGISTRY_DIR"); dir != nullptr && *dir != '\0') return dir;
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') config = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr) config = std::string(home) + "/.config";
    else config = ".";
    return config + "/ovis-registry";
}

Registry::Registry(RegistryRoot root) : root_(root) {}

bool Registry::openKey(const std::string& key, bool canCreate) {
    // Closing first means a failed open leaves no key open.
    closeKey();
    const std::string path = normalisePath(key);
    if (!keyExists(path)) {
        if (!canCreate) return false;
        if (!modifyTree(root_, [&](Tree& tree) {
                ensureKey(tree, path);
                return true;
            }))
            return false;
    }
    key_ = path;
    open_ = true;
    return true;
}

void Registry::closeKey() {
    key_.clear();
    open_ = false;
}

bool Registry::keyExists(const std::string& key) const {
    const std::string path = normalisePath(key);
    // The root always exists and needs no file read.
    return path.empty() || findKey(loadTree(root_), path) != nullptr;
}

bool Registry::deleteKey(const std::string& key) {
    const std::string path = normalisePath(key);
    // The root itself can't be deleted.
    if (path.empty()) return false;
    return modifyTree(root_, [&](Tree& tree) {
        // Removes the key and every key below it in one pass; finding none returns false, so
        // nothing is written.
        const auto removed = std::remove_if(tree.begin(), tree.end(), [&](const Key& k) { return isBelow(k.path, path, true); });
        if (removed == tree.end()) return false;
        tree.erase(removed, tree.end());
        return true;
    });
}

bool Registry::valueExists(const std::string& name) const {
    if (!open_) return false;
    // Each read reloads the file, so a key deleted by another process since openKey reads as
    // Missing.
    const Tree tree = loadTree(root_);
    const Key* k = findKey(tree, key_);
    return k != nullptr && findValue(*k, name) != nullptr;
}

RegistryRead Registry::readString(const std::string& name, std::string& value) const {
    if (!open_) return RegistryRead::Missing;
    const Tree tree = loadTree(root_);
    const Key* k = findKey(tree, key_);
    const Value* v = k != nullptr ? findValue(*k, name) : nullptr;
    if (v == nullptr) return RegistryRead::Missing;
    // A value of the other type is reported, not converted, and `value` is left unchanged.
    if (!v->isText) return RegistryRead::WrongType;
    value = v->text;
    return RegistryRead::Ok;
}

RegistryRead Registry::readInteger(const std::string& name, int32_t& value) const {
    if (!open_) return RegistryRead::Missing;
    const Tree tree = loadTree(root_);
    const Key* k = findKey(tree, key_);
    const Value* v = k != nullptr ? findValue(*k, name) : nullptr;
    if (v == nullptr) return RegistryRead::Missing;
    if (v->isText) return RegistryRead::WrongType;
    value = v->number;
    return RegistryRead::Ok;
}

namespace {

bool writeValue(RegistryRoot root, const std::string& keyPath, const Value& value) {
    return modifyTree(root, [&](Tree& tree) {
        // Recreates the open key and its parents if another process deleted them since openKey.
        Key& k = ensureKey(tree, keyPath);
        if (Value* old = findValue(k, value.name)) {
            const std::string keptName = old->name;
            *old = value;
            // The stored spelling of the name is kept; the type may change, so a text value can
            // become an integer.
            old->name = keptName;
        } else {
            k.values.push_back(value);
        }
        return true;
    });
}

}  // namespace

bool Registry::writeString(const std::string& name, const std::string& value) {
    if (!open_) return false;
    return writeValue(root_, key_, Value{name, true, value, 0});
}

bool Registry::writeInteger(const std::string& name, int32_t value) {
    if (!open_) return false;
    return writeValue(root_, key_, Value{name, false, {}, value});
}

bool Registry::deleteValue(const std::string& name) {
    if (!open_) return false;
    return modifyTree(root_, [&](Tree& tree) {
        Key* k = findKey(tree, key_);
        // A missing key or value returns false, so nothing is saved.
        if (k == nullptr) return false;
        const auto removed = std::remove_if(k->values.begin(), k->values.end(), [&](const Value& v) { return sameName(v.name, name); });
        if (removed == k->values.end()) return false;
        k->values.erase(removed, k->values.end());
        return true;
    });
}

std::vector<std::string> Registry::valueNames() const {
    std::vector<std::string> names;
    if (!open_) return names;
    const Tree tree = loadTree(root_);
    if (const Key* k = findKey(tree, key_))
        for (const Value& v : k->values) names.push_back(v.name);
    return names;
}

std::vector<std::string> Registry::subKeyNames() const {
    std::vector<std::string> names;
    if (!open_) return names;
    // Skips the open key's path and its separator; at the root there is nothing to skip.
    const size_t skip = key_.empty() ? 0 : key_.size() + 1;
    for (const Key& k : loadTree(root_)) {
        if (!isBelow(k.path, key_, false)) continue;
        const std::string rest = k.path.substr(skip);
        // Only direct children are kept. Since loading creates every parent, each child has its
        // own entry. Example: under "A", "A\B" gives "B" and "A\B\C" is skipped.
        if (rest.find('\\') == std::string::npos) names.push_back(rest);
    }
    return names;
}

}  // namespace platform
