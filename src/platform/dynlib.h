// A shared library loaded at run time, unloaded when the object goes.
#pragma once

#include <string>

namespace vorn {

class DynLib {
public:
    DynLib() = default;
    ~DynLib() { close(); }
    DynLib(const DynLib&) = delete;
    DynLib& operator=(const DynLib&) = delete;

    bool open(const std::string& path);  // true when loaded
    void* symbol(const char* name) const;  // nullptr when missing or not loaded
    void close();
    bool loaded() const { return m_handle != nullptr; }

private:
    void* m_handle = nullptr;
};

// "lib" + name + ".so": the platform's file name of a library called name elsewhere.
inline std::string library_file_name(const std::string& name) { return "lib" + name + ".so"; }

}  // namespace vorn
