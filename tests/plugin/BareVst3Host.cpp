#include "BareVst3Host.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#if defined (_WIN32)
 #ifndef NOMINMAX
 # define NOMINMAX
 #endif
 #define WIN32_LEAN_AND_MEAN
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wunused-parameter", "-Wnon-virtual-dtor", "-Wextra-semi")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstmessage.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

using namespace Steinberg;

namespace bare
{
namespace
{
// Reference counting of the few host objects below.
template <typename Self>
struct Counted
{
    std::atomic<uint32> references { 1 };
    uint32 add() { return ++references; }
    uint32 remove()
    {
        const auto left = --references;
        if (left == 0)
            delete static_cast<Self*> (this);
        return left;
    }
};

class Stream final : public IBStream, private Counted<Stream>
{
public:
    explicit Stream (const juce::MemoryBlock& contents) : data (contents) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, IBStream::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            add();
            *obj = static_cast<IBStream*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return add(); }
    uint32 PLUGIN_API release() override { return remove(); }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto n = (int32) juce::jlimit<int64> (0, numBytes, (int64) data.getSize() - position);
        if (n > 0)
            std::memcpy (buffer, static_cast<const char*> (data.getData()) + position, (size_t) n);
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = n;
        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;
        if ((size_t) (position + numBytes) > data.getSize())
            data.setSize ((size_t) (position + numBytes), true);
        std::memcpy (static_cast<char*> (data.getData()) + position, buffer, (size_t) numBytes);
        position += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const int64 base = mode == kIBSeekCur ? position : mode == kIBSeekEnd ? (int64) data.getSize() : 0;
        if (base + pos < 0)
            return kInvalidArgument;
        position = base + pos;
        if (result != nullptr)
            *result = position;
        return kResultOk;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos == nullptr)
            return kInvalidArgument;
        *pos = position;
        return kResultOk;
    }

private:
    friend struct Counted<Stream>;
    ~Stream() = default;

    juce::MemoryBlock data;
    int64 position = 0;
};

// The host's side of the controller: every call is handed to the test.
class Handler final : public Vst::IComponentHandler, public Vst::IComponentHandler2, private Counted<Handler>
{
public:
    explicit Handler (Callback c) : callback (std::move (c)) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            *obj = static_cast<Vst::IComponentHandler*> (this);
        else if (FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler2::iid))
            *obj = static_cast<Vst::IComponentHandler2*> (this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }
        add();
        return kResultOk;
    }
    uint32 PLUGIN_API addRef() override { return add(); }
    uint32 PLUGIN_API release() override { return remove(); }

    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return called ("beginEdit"); }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return called ("performEdit"); }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return called ("endEdit"); }
    tresult PLUGIN_API restartComponent (int32) override { return called ("restartComponent"); }
    tresult PLUGIN_API setDirty (TBool) override { return called ("setDirty"); }
    tresult PLUGIN_API requestOpenEditor (FIDString) override { return called ("requestOpenEditor"); }
    tresult PLUGIN_API startGroupEdit() override { return called ("startGroupEdit"); }
    tresult PLUGIN_API finishGroupEdit() override { return called ("finishGroupEdit"); }

private:
    friend struct Counted<Handler>;
    ~Handler() = default;

    tresult called (const char* name)
    {
        callback (name);
        return kResultOk;
    }

    Callback callback;
};

template <typename Interface>
Interface* query (FUnknown* object)
{
    Interface* result = nullptr;
    if (object == nullptr || object->queryInterface (Interface::iid, reinterpret_cast<void**> (&result)) != kResultOk)
        return nullptr;
    return result;
}
} // namespace

struct Vesk::Parts
{
    void* module = nullptr;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    Handler* handler = nullptr;
};

// The bundle's module for this machine, and its entry points, as the VST3 format names them.
#if defined (_WIN32)
constexpr const char* architectureFolder = "Contents/x86_64-win";
constexpr const char* moduleExtension = ".vst3";
void* openModule (const juce::File& f) { return LoadLibraryW (f.getFullPathName().toWideCharPointer()); }
void* symbolOf (void* module, const char* name) { return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (module), name)); }
void closeModule (void* module) { FreeLibrary (static_cast<HMODULE> (module)); }
juce::String loadError() { return "error " + juce::String ((int) GetLastError()); }
bool enterModule (void* module) { const auto f = reinterpret_cast<bool (*)()> (symbolOf (module, "InitDll")); return f != nullptr && f(); }
void exitModule (void* module) { if (const auto f = reinterpret_cast<bool (*)()> (symbolOf (module, "ExitDll"))) f(); }
#else
 #if defined (__aarch64__)
constexpr const char* architectureFolder = "Contents/aarch64-linux";
 #elif defined (__x86_64__)
constexpr const char* architectureFolder = "Contents/x86_64-linux";
 #else
  #error "the VST3 folder name of this architecture"
 #endif
constexpr const char* moduleExtension = ".so";
void* openModule (const juce::File& f) { return dlopen (f.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL); }
void* symbolOf (void* module, const char* name) { return dlsym (module, name); }
void closeModule (void* module) { dlclose (module); }
juce::String loadError() { return dlerror(); }
bool enterModule (void* module) { const auto f = reinterpret_cast<bool (*) (void*)> (symbolOf (module, "ModuleEntry")); return f != nullptr && f (module); }
void exitModule (void* module) { if (const auto f = reinterpret_cast<bool (*)()> (symbolOf (module, "ModuleExit"))) f(); }
#endif

Vesk::Vesk (const juce::File& bundle, Callback hostCallback) : parts (std::make_unique<Parts>())
{
    auto& p = *parts;
    const auto library = bundle.getChildFile (architectureFolder).getChildFile (bundle.getFileNameWithoutExtension() + moduleExtension);
    p.module = openModule (library);
    if (p.module == nullptr)
    {
        ADD_FAILURE() << "cannot load " << library.getFullPathName() << ": " << loadError();
        return;
    }
    using GetFactory = IPluginFactory* (PLUGIN_API*) ();
    const auto getFactory = reinterpret_cast<GetFactory> (symbolOf (p.module, "GetPluginFactory"));
    if (getFactory == nullptr || ! enterModule (p.module) || (p.factory = getFactory()) == nullptr)
    {
        ADD_FAILURE() << "the module has no working VST3 entry points";
        return;
    }

    for (int32 i = 0; i < p.factory->countClasses() && p.component == nullptr; ++i)
    {
        PClassInfo info {};
        if (p.factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            p.factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&p.component));
    }
    TUID controllerId {};
    if (p.component == nullptr || p.component->initialize (nullptr) != kResultOk
        || p.component->getControllerClassId (controllerId) != kResultOk
        || p.factory->createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&p.controller)) != kResultOk
        || p.controller == nullptr || p.controller->initialize (nullptr) != kResultOk)
    {
        ADD_FAILURE() << "the module does not make a component and an edit controller";
        return;
    }

    // Connected to each other directly, as most hosts do.
    p.componentPoint = query<Vst::IConnectionPoint> (p.component);
    p.controllerPoint = query<Vst::IConnectionPoint> (p.controller);
    if (p.componentPoint == nullptr || p.controllerPoint == nullptr)
    {
        ADD_FAILURE() << "the component and the controller cannot be connected";
        return;
    }
    p.componentPoint->connect (p.controllerPoint);
    p.controllerPoint->connect (p.componentPoint);

    p.handler = new Handler (std::move (hostCallback));
    p.controller->setComponentHandler (p.handler);

    // The controller starts from the component's state, as hosts synchronise them.
    auto* state = newStream ({});
    p.component->getState (state);
    state->seek (0, IBStream::kIBSeekSet, nullptr);
    p.controller->setComponentState (state);
    state->release();
}

Vesk::~Vesk()
{
    auto& p = *parts;
    if (p.controller != nullptr)
        p.controller->setComponentHandler (nullptr);
    if (p.componentPoint != nullptr && p.controllerPoint != nullptr)
    {
        p.componentPoint->disconnect (p.controllerPoint);
        p.controllerPoint->disconnect (p.componentPoint);
    }
    for (auto* point : { p.componentPoint, p.controllerPoint })
        if (point != nullptr)
            point->release();
    if (p.controller != nullptr)
    {
        p.controller->terminate();
        p.controller->release();
    }
    if (p.component != nullptr)
    {
        p.component->terminate();
        p.component->release();
    }
    if (p.handler != nullptr)
        p.handler->release();
    if (p.factory != nullptr)
        p.factory->release();   // GetPluginFactory handed us a reference, as it does every host
    if (p.module != nullptr)
    {
        exitModule (p.module);
        closeModule (p.module);
    }
}

bool Vesk::loaded() const { return parts->controller != nullptr && parts->handler != nullptr; }
Vst::IComponent& Vesk::component() { return *parts->component; }
Vst::IEditController& Vesk::controller() { return *parts->controller; }

IBStream* newStream (const juce::MemoryBlock& contents) { return new Stream (contents); }
} // namespace bare
