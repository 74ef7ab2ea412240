/*
 * Wraps dlopen and its companions around one handle, which open replaces, symbol looks names up in
 * and close gives back.
 */
#include "platform/dynlib.h"

#include <dlfcn.h>

namespace vorn {

bool DynLib::open(const std::string& path) {
    close();
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return m_handle != nullptr;
}

void* DynLib::symbol(const char* name) const { return m_handle ? dlsym(m_handle, name) : nullptr; }

void DynLib::close() {
    if (m_handle) dlclose(m_handle);
    m_handle = nullptr;
}

}  // namespace vorn
