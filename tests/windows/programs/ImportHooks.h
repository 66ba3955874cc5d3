#pragma once
// Points the import table of one loaded module (a program or a DLL) at stand-ins, by function
// name: every call that module makes to the named functions of other DLLs goes to the
// stand-in, which calls the original it is handed. Windows' own code and other modules are
// untouched. For the tests' counts of allocations and locks on Windows.
#ifndef NOMINMAX
# define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <cstring>

namespace importhooks
{
struct Hook
{
    const char* name;     // the imported function
    void* replacement;    // its stand-in
    void** original;      // where the stand-in finds the function it stands for (set on first hook)
};

// Returns how many import slots now point at a stand-in.
template <size_t n>
int hook (HMODULE module, const Hook (&hooks)[n]) noexcept
{
    auto* base = reinterpret_cast<BYTE*> (module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*> (base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*> (base + dos->e_lfanew);
    const auto& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    int hooked = 0;
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*> (base + imports.VirtualAddress); d->Name != 0; ++d)
    {
        auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*> (base + d->FirstThunk);
        const auto* name = reinterpret_cast<const IMAGE_THUNK_DATA*> (base + (d->OriginalFirstThunk != 0 ? d->OriginalFirstThunk : d->FirstThunk));
        for (; name->u1.AddressOfData != 0; ++slot, ++name)
        {
            if (IMAGE_SNAP_BY_ORDINAL (name->u1.Ordinal))
                continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*> (base + name->u1.AddressOfData);
            for (const auto& h : hooks)
            {
                if (std::strcmp (reinterpret_cast<const char*> (byName->Name), h.name) != 0)
                    continue;
                if (reinterpret_cast<void*> (slot->u1.Function) == h.replacement)
                    continue;   // hooked before
                DWORD protection = 0;
                VirtualProtect (&slot->u1.Function, sizeof (slot->u1.Function), PAGE_READWRITE, &protection);
                if (*h.original == nullptr)
                    *h.original = reinterpret_cast<void*> (slot->u1.Function);
                slot->u1.Function = reinterpret_cast<ULONG_PTR> (h.replacement);
                VirtualProtect (&slot->u1.Function, sizeof (slot->u1.Function), protection, &protection);
                ++hooked;
            }
        }
    }
    return hooked;
}
} // namespace importhooks
