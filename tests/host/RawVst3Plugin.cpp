/*
 * Loads the VST 3 module named at build time, drives its component and controller as a host would,
 * and records what they call back. Impl does the work and is itself the component handler, unit
 * handler, view frame and run loop handed to the plug-in; the Plugin methods mostly forward to it.
 * Small host objects carry states, parameter changes and the host's name across the interface.
 * Audio goes through setup, activation, blocks and stop, in that order. The plug-in's timers and
 * descriptors are served only while the caller runs the loop, through runFor, runUntil or
 * serveEveryRegistration.
 */
#include "tests/host/RawVst3Plugin.h"

#include <gtest/gtest.h>

// The interfaces' destructors are not virtual (their objects go through release()), and their
// headers shadow names of their own: neither says anything about this host, whose objects
// derive from them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#pragma GCC diagnostic ignored "-Wshadow"

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <utility>

namespace rawvst3
{
namespace
{
using namespace Steinberg;

// The host's objects live as long as the plug-in they serve: counting references is the
// plug-in's business, never a reason to delete them.
#define KZV_HOST_OBJECT_REFERENCES       \
    uint32 PLUGIN_API addRef() override  \
    {                                    \
        return 1;                        \
    }                                    \
    uint32 PLUGIN_API release() override \
    {                                    \
        return 1;                        \
    }

// Passing the object as Interface* makes the compiler move the pointer to that base before it
// becomes a void*. With several bases, as Impl has, a plain void* of this would point at the wrong
// table of functions.
template <typename Interface>
bool answers (const TUID asked, Interface* object, void** result)
{
    if (! FUnknownPrivate::iidEqual (asked, Interface::iid))
        return false;

    *result = object;
    return true;
}

// A state as the host keeps it: a plain stream of bytes, which the component reads to its end.
struct MemoryStream final : public IBStream
{
    // Takes a copy of the bytes and starts at position 0, so a stream made from a saved state is
    // ready to be read.
    explicit MemoryStream (std::vector<char> content = {}) : bytes (std::move (content)) {}

    tresult PLUGIN_API queryInterface (const TUID asked, void** object) override
    {
        if (answers<IBStream> (asked, this, object) || answers<FUnknown> (asked, this, object))
            return kResultOk;

        *object = nullptr;
        return kNoInterface;
    }

    KZV_HOST_OBJECT_REFERENCES

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // A read is cut to what is left: with 10 bytes and position 8, asking for 4 gives 2, and
        // asking again gives 0. A negative request also counts as 0, so memcpy gets no huge size
        // from the cast.
        const auto count = (int32) std::max<int64> (0, std::min<int64> (numBytes, (int64) bytes.size() - position));
        std::memcpy (buffer, bytes.data() + position, (size_t) count);
        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = count;

        // A short or empty read still succeeds; the reader learns of the end from the count alone.
        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        // Refused before the size sum, where a negative count would turn into a huge size_t.
        if (numBytes < 0)
            return kInvalidArgument;

        // Only ever grows the buffer: 4 bytes written at position 8 of 10 make it 12 long, while 4
        // written at position 2 overwrite in place and keep the tail.
        bytes.resize (std::max (bytes.size(), (size_t) (position + numBytes)));
        std::memcpy (bytes.data() + position, buffer, (size_t) numBytes);
        position += numBytes;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 offset, int32 mode, int64* result) override
    {
        // Any mode other than set and current counts from the end, so an offset of 0 there goes to
        // the end and a negative one goes back from it.
        const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) bytes.size();

        // A target before the start or past the end is refused and the position stays put. This
        // keeps position within 0 and the size, which read and write rely on when they add it to
        // the data pointer.
        if (base + offset < 0 || base + offset > (int64) bytes.size())
            return kResultFalse;

        position = base + offset;

        if (result != nullptr)
            *result = position;

        return kResultOk;
    }

    tresult PLUGIN_API tell (int64* result) override
    {
        if (result != nullptr)
            *result = position;

        return kResultOk;
    }

    std::vector<char> bytes;
    int64 position = 0;
};

struct HostApplication final : public Vst::IHostApplication
{
    tresult PLUGIN_API queryInterface (const TUID asked, void** object) override
    {
        if (answers<Vst::IHostApplication> (asked, this, object) || answers<FUnknown> (asked, this, object))
            return kResultOk;

        *object = nullptr;
        return kNoInterface;
    }

    KZV_HOST_OBJECT_REFERENCES

    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char* text = "KZV test host";
        // The size is that of the whole String128 type, as name itself is only a pointer here.
        // Clearing it first supplies the terminating zero the loop below does not copy.
        std::memset (name, 0, sizeof (Vst::String128));

        // The text is plain ASCII, so widening each char gives the right UTF-16 unit.
        for (int i = 0; text[i] != 0; ++i)
            name[i] = (Vst::TChar) text[i];

        return kResultOk;
    }

    // The host makes no objects for the plug-in, such as messages; the result is nulled so the
    // caller holds no stray pointer.
    tresult PLUGIN_API createInstance (TUID, TUID, void** object) override
    {
        *object = nullptr;
        return kNotImplemented;
    }
};

// Set while the thread calls back in.
thread_local bool callingBackIn = false;

// Parameter changes of one point each, at the block's start.
struct ParameterQueue final : public Vst::IParamValueQueue
{
    // The value is a normalised one, handed to the plug-in as it stands with no clamping.
    ParameterQueue (Vst::ParamID idIn, Vst::ParamValue valueIn) : id (idIn), value (valueIn) {}

    tresult PLUGIN_API queryInterface (const TUID asked, void** object) override
    {
        if (answers<Vst::IParamValueQueue> (asked, this, object) || answers<FUnknown> (asked, this, object))
            return kResultOk;

        *object = nullptr;
        return kNoInterface;
    }

    KZV_HOST_OBJECT_REFERENCES

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return 1; }

    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& pointValue) override
    {
        // There is exactly one point, so index 0 is the only one that can be read.
        if (index != 0)
            return kResultFalse;

        sampleOffset = 0;
        pointValue = value;
        return kResultTrue;
    }

    // The queue carries changes from host to plug-in, so a point the plug-in tries to add is
    // refused.
    tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }

    Vst::ParamID id;
    Vst::ParamValue value;
};

struct ParameterChanges final : public Vst::IParameterChanges
{
    tresult PLUGIN_API queryInterface (const TUID asked, void** object) override
    {
        if (answers<Vst::IParameterChanges> (asked, this, object) || answers<FUnknown> (asked, this, object))
            return kResultOk;

        *object = nullptr;
        return kNoInterface;
    }

    KZV_HOST_OBJECT_REFERENCES

    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        // The pointer goes into the vector's own storage, so queues must not grow while the
        // plug-in holds it. Impl::process fills the vector before it hands it over.
        return index >= 0 && index < (int32) queues.size() ? &queues[(size_t) index] : nullptr;
    }

    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

    std::vector<ParameterQueue> queues;
};

// The registrations in the host's run loop, each with a serial of its own. The plug-in has let go
// of a registration's handler when it unregistered the handler while the loop kept the
// registration.
struct DescriptorRegistration
{
    // Not owned: the plug-in keeps the handler alive until it unregisters it.
    Linux::IEventHandler* handler;
    Linux::FileDescriptor fd;
    // Identifies the registration even after the vector around it has shifted; the handler cannot,
    // since one handler may be registered several times.
    int serial;
    bool letGo = false;
};

struct TimerRegistration
{
    Linux::ITimerHandler* handler;
    int serial;
    // In milliseconds, as the plug-in asked.
    int interval;
    // When the timer last came due, or when it was registered, so the first call comes a full
    // interval after registering.
    std::chrono::steady_clock::time_point last;
    bool letGo = false;
};
} // namespace

// One object stands for all the host interfaces the plug-in asks for, so a view given it as frame
// can query it for the run loop. Its registrations and loop counters have no lock, so registering
// and serving belong on one thread; only the call log may be written from several.
struct Plugin::Impl final : public Vst::IComponentHandler,
                            public Vst::IComponentHandler2,
                            public Vst::IUnitHandler,
                            public IPlugFrame,
                            public Linux::IRunLoop
{
    // Each failure is reported to the running test and ends the constructor early with loaded
    // still false. What was not reached stays null, and the destructor checks for that, so a
    // half-built Impl can be destroyed.
    Impl()
    {
        // RTLD_NOW makes an unresolved symbol fail here instead of at some later call, and
        // RTLD_LOCAL keeps the module's symbols from serving libraries loaded afterwards.
        library = dlopen (KZV_VST3_PLUGIN_BINARY, RTLD_NOW | RTLD_LOCAL);

        if (library == nullptr)
        {
            ADD_FAILURE() << dlerror();
            return;
        }

        using ModuleEntry = bool (*) (void*);
        using GetPluginFactory = IPluginFactory* (*) ();
        const auto entry = reinterpret_cast<ModuleEntry> (dlsym (library, "ModuleEntry"));
        const auto getFactory = reinterpret_cast<GetPluginFactory> (dlsym (library, "GetPluginFactory"));

        // The order counts: the module's entry is called before the factory is asked for, and the
        // factory is stored within the condition itself.
        if (entry == nullptr || getFactory == nullptr || ! entry (library) || (factory = getFactory()) == nullptr)
        {
            ADD_FAILURE() << "the module gives no factory";
            return;
        }

        // Takes the first audio effect class that gives a component; a class that fails to create
        // one leaves component null and the search goes on.
        for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
        {
            PClassInfo info;

            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
        }

        TUID controllerId;

        // A chain that stops at its first failure: the component is initialised before it names
        // its controller's class, and the controller is created from that class and then
        // initialised.
        if (component == nullptr || component->initialize (&host) != kResultOk
            || component->getControllerClassId (controllerId) != kResultOk
            || factory->createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller))
                   != kResultOk
            || controller->initialize (&host) != kResultOk)
        {
            ADD_FAILURE() << "no component and controller";
            return;
        }

        // Connection points are optional. The results go unchecked because the pointers start as
        // null and are tested below.
        component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentConnection));
        controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&controllerConnection));

        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            // Connected both ways, so that each side can send messages to the other.
            componentConnection->connect (controllerConnection);
            controllerConnection->connect (componentConnection);
        }

        controller->queryInterface (Vst::IUnitInfo::iid, reinterpret_cast<void**> (&unitInfo));
        controller->setComponentHandler (this);

        // The search does not stop at a match, so with several program change parameters the last
        // one would be kept.
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};

            if (controller->getParameterInfo (i, info) == kResultOk
                && (info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
                programParameter = info.id;
        }

        // Both are needed by the program queries of Plugin, which use unitInfo without checking
        // it; a test should look at isLoaded before it calls them.
        loaded = unitInfo != nullptr && programParameter != Vst::kNoParamId;
    }

    // Takes everything down from the outside in: views, processing, the handler, the connections,
    // the extra interfaces, then controller and component. A view may use its controller until its
    // release, so it has to go first.
    virtual ~Impl()
    {
        closeEditor (ViewRelease::removedThenFrameTaken);

        // This view was given neither frame nor window, so there is nothing to undo before its
        // release.
        if (unattachedView != nullptr)
            unattachedView->release();

        stopProcessing();

        // Taken back before the teardown goes on, so the controller no longer holds a pointer to
        // this object while it shuts down.
        if (controller != nullptr)
            controller->setComponentHandler (nullptr);

        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->disconnect (controllerConnection);
            controllerConnection->disconnect (componentConnection);
        }

        // Each of these came from queryInterface, which added a reference of its own. The casts
        // give the list one common type.
        for (FUnknown* object : { static_cast<FUnknown*> (unitInfo), static_cast<FUnknown*> (componentConnection),
                                  static_cast<FUnknown*> (controllerConnection) })
            if (object != nullptr)
                object->release();

        if (controller != nullptr)
        {
            // terminate undoes initialize and has to come while the object is still held; the
            // release may delete it.
            controller->terminate();
            controller->release();
        }

        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }

        if (factory != nullptr)
            factory->release();

        // The module stays loaded until the process ends, as hosts keep it.
    }

    tresult PLUGIN_API queryInterface (const TUID asked, void** object) override
    {
        if (answers<Vst::IComponentHandler> (asked, this, object)
            || answers<Vst::IComponentHandler2> (asked, this, object)
            || answers<Vst::IUnitHandler> (asked, this, object) || answers<IPlugFrame> (asked, this, object)
            || answers<Linux::IRunLoop> (asked, this, object))
            return kResultOk;

        // Five bases each bring an FUnknown, so the plain conversion would be ambiguous. Choosing
        // the same base every time also gives the object one identity, as the interface rules ask.
        if (FUnknownPrivate::iidEqual (asked, FUnknown::iid))
        {
            *object = static_cast<Vst::IComponentHandler*> (this);
            return kResultOk;
        }

        *object = nullptr;
        return kNoInterface;
    }

    KZV_HOST_OBJECT_REFERENCES

    //==============================================================================
    // The component handler: every call recorded, from whichever thread it comes, then answered.
    void record (HandlerCall call)
    {
        // Set here so that the callers need not fill it in.
        call.thread = std::this_thread::get_id();

        {
            // The lock covers only the push. Calling back in below may make the plug-in call the
            // handler again on this thread, and locking this mutex twice on one thread would hang.
            const std::lock_guard<std::mutex> guard (lock);
            log.push_back (call);
        }

        // The flag belongs to the thread: calls the plug-in makes in answer to callBackIn are
        // recorded but start no further round, while another thread can still start its own.
        if (reentrant.load() && ! callingBackIn)
        {
            callingBackIn = true;
            callBackIn();
            callingBackIn = false;
        }
    }

    // Does from inside a handler call what a host may do there: reads a parameter's description,
    // the program's value and text, and passes the component's state to the controller. A plug-in
    // that holds a lock of its own while it calls the host can get stuck here.
    void callBackIn()
    {
        ++reentries;

        const int32 count = controller->getParameterCount();
        Vst::ParameterInfo info {};
        // The last parameter; the answer is not looked at, as the call itself is what matters.
        controller->getParameterInfo (count - 1, info);

        const auto value = controller->getParamNormalized (programParameter);
        Vst::String128 text {};
        controller->getParamStringByValue (programParameter, value, text);

        MemoryStream state;

        if (component->getState (&state) == kResultOk)
        {
            // getState leaves the position at the end of what it wrote; without going back, the
            // controller would read 0 bytes.
            state.position = 0;
            controller->setComponentState (&state);
        }
    }

    tresult PLUGIN_API beginEdit (Vst::ParamID id) override
    {
        // The fields left out of the braces keep their defaults; the thread is filled in by
        // record.
        record ({ HandlerCall::Kind::beginEdit, id });
        return kResultOk;
    }

    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override
    {
        record ({ HandlerCall::Kind::performEdit, id, value });
        return kResultOk;
    }

    tresult PLUGIN_API endEdit (Vst::ParamID id) override
    {
        record ({ HandlerCall::Kind::endEdit, id });
        return kResultOk;
    }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        // The flags go in the fourth field, so the id and value before it are filled with zeros.
        record ({ HandlerCall::Kind::restartComponent, 0, 0.0, (int) flags });
        return kResultOk;
    }

    tresult PLUGIN_API setDirty (TBool state) override
    {
        record ({ HandlerCall::Kind::setDirty, 0, 0.0, (int) state });
        return kResultOk;
    }

    // Declined, and not recorded.
    tresult PLUGIN_API requestOpenEditor (FIDString) override { return kResultFalse; }
    // Group edits and the unit selection below are accepted without a record, so they do not show
    // up in calls().
    tresult PLUGIN_API startGroupEdit() override { return kResultOk; }
    tresult PLUGIN_API finishGroupEdit() override { return kResultOk; }

    tresult PLUGIN_API notifyUnitSelection (Vst::UnitID) override { return kResultOk; }

    // Ardour reads the program parameter here, to show the program the plug-in chose.
    tresult PLUGIN_API notifyProgramListChange (Vst::ProgramListID list, int32 program) override
    {
        // The list's id takes the parameter id's place and the program that of the flags. The last
        // field is the program parameter's value at this very moment, read before record takes its
        // lock.
        record ({ HandlerCall::Kind::notifyProgramListChange, (unsigned int) list, 0.0, (int) program,
                  controller->getParamNormalized (programParameter) });
        return kResultOk;
    }

    //==============================================================================
    // The view's frame and the host's run loop.
    tresult PLUGIN_API resizeView (IPlugView* resized, ViewRect* size) override
    {
        if (display != nullptr && container != 0 && size != nullptr)
        {
            // The container is resized first, and XSync waits until the X server has done it, so
            // the view finds room for its new size when onSize comes.
            XResizeWindow (display, container, (unsigned int) size->getWidth(), (unsigned int) size->getHeight());
            XSync (display, False);
        }

        return resized != nullptr ? resized->onSize (size) : kResultFalse;
    }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        // Registering a handler again adds a further registration, each with its own serial.
        // Descriptors and timers draw from the same counter, so no serial occurs in both.
        descriptors.push_back ({ handler, fd, ++lastSerial });
        return kResultOk;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        return unregister (descriptors, handler);
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        timers.push_back ({ handler, ++lastSerial, (int) milliseconds, std::chrono::steady_clock::now() });
        return kResultOk;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override { return unregister (timers, handler); }

    // Removes the handler's registrations, or only the first of them where the loop removes one
    // per call: the plug-in has let go of the handler of those it keeps.
    template <typename Registrations, typename Handler>
    tresult unregister (Registrations& registrations, Handler* handler)
    {
        // Counted before the search, so a call that finds nothing to remove counts too.
        ++unregisterCalls;
        const auto matches = [handler] (const auto& registration) { return registration.handler == handler; };
        const auto first = std::find_if (registrations.begin(), registrations.end(), matches);

        // Tells the plug-in that none is left, which is how one that repeats the call until it
        // fails knows when to stop.
        if (first == registrations.end())
            return kInvalidArgument;

        if (! onePerCall)
        {
            // The usual loop: one call removes every registration of the handler.
            registrations.erase (std::remove_if (registrations.begin(), registrations.end(), matches),
                                 registrations.end());
            return kResultOk;
        }

        registrations.erase (first);

        // With one handler on three descriptors, the first call removes one registration and marks
        // the other two; a second call removes one of those. A later registration of the same
        // handler starts unmarked.
        for (auto& kept : registrations)
            if (matches (kept))
                kept.letGo = true;

        return kResultOk;
    }

    // Two overloads let serve treat both kinds of registration alike. serve passes a copy, so the
    // reference stays valid if the handler unregisters itself.
    static void callHandler (const DescriptorRegistration& registration)
    {
        registration.handler->onFDIsSet (registration.fd);
    }
    static void callHandler (const TimerRegistration& registration) { registration.handler->onTimer(); }

    // Calls the registration with the serial if the loop still holds it (an earlier call may have
    // unregistered it, and its handler may be gone); one whose handler was let go is counted
    // instead.
    template <typename Registrations>
    void serve (Registrations& registrations, int serial)
    {
        const auto held = std::find_if (registrations.begin(), registrations.end(),
                                        [serial] (const auto& registration) { return registration.serial == serial; });

        if (held == registrations.end())
            return;

        if (held->letGo)
        {
            // The handler may already be deleted, so its pointer is not touched.
            ++callsOnHandlersLetGo;
            return;
        }

        ++loopCallbacks;
        const auto registration = *held; // the call may change the registrations
        callHandler (registration);
    }

    // A snapshot to loop over: handlers may add or remove registrations while they run, which
    // would invalidate iterators into the vector itself.
    template <typename Registrations>
    static std::vector<int> serials (const Registrations& registrations)
    {
        std::vector<int> result;

        for (const auto& registration : registrations)
            result.push_back (registration.serial);

        return result;
    }

    // Calls every handler whether or not its descriptor is ready or its timer due, and leaves the
    // timers' last times alone. The timers are listed only after the descriptors were served, so
    // one registered by a descriptor's handler is included.
    void serveEveryRegistration()
    {
        for (const int serial : serials (descriptors))
            serve (descriptors, serial);

        for (const int serial : serials (timers))
            serve (timers, serial);
    }

    // One turn of the host's loop: waits up to 10 ms for a descriptor, then serves the ready
    // ones and the timers that are due.
    void turn()
    {
        std::vector<pollfd> fds;

        // One entry per registration in the same order, so index i below means the same
        // registration in both vectors. No handler runs in between, which keeps this so.
        for (const auto& registration : descriptors)
            fds.push_back ({ registration.fd, POLLIN, 0 });

        // With nothing to poll the turn still takes 10 ms, so runUntil does not spin.
        if (fds.empty())
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        else
            poll (fds.data(), (nfds_t) fds.size(), 10);

        // Serials are gathered before any handler runs, since the first one may change descriptors
        // and break the match of indices.
        std::vector<int> ready;

        for (size_t i = 0; i < fds.size(); ++i)
            if ((fds[i].revents & POLLIN) != 0)
                ready.push_back (descriptors[i].serial);

        for (const int serial : ready)
            serve (descriptors, serial);

        // Taken after the descriptors were served, so the time their handlers took counts towards
        // the timers.
        const auto now = std::chrono::steady_clock::now();
        std::vector<int> due;

        for (auto& timer : timers)
        {
            if (now - timer.last >= std::chrono::milliseconds (timer.interval))
            {
                // Counts on from now, not from when the timer should have come: a 20 ms timer last
                // due at 100 and seen at 165 is called once, and next from 185 on. Missed calls
                // are not made up.
                timer.last = now;
                due.push_back (timer.serial);
            }
        }

        for (const int serial : due)
            serve (timers, serial);
    }

    // Fetches the processor at first use and keeps that one reference until stopProcessing
    // releases it; a later call fetches it again.
    bool hasProcessor()
    {
        if (processor == nullptr && component != nullptr)
            component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));

        return processor != nullptr;
    }

    bool setupProcessing (double sampleRate, int blockSize)
    {
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
        // Kept for the process context, which tells the plug-in the rate with each block.
        rate = sampleRate;
        return hasProcessor() && processor->setupProcessing (setup) == kResultOk;
    }

    bool setActive (bool active)
    {
        if (! hasProcessor())
            return false;

        // As hosts pair them: activated, then processing; stopped, then deactivated.
        if (active)
        {
            // Processing is asked for only if activation worked, and the flag is true only if both
            // did. process hands over no block without it.
            processing = component->setActive (true) == kResultOk && processor->setProcessing (true) == kResultOk;
            return processing;
        }

        // Both results are stored before they are joined, so the component is deactivated even
        // when stopping reports a failure.
        const bool stopped = processor->setProcessing (false) == kResultOk;
        const bool deactivated = component->setActive (false) == kResultOk;
        processing = false;
        return stopped && deactivated;
    }

    std::vector<BusAudio> process (const std::vector<BusAudio>& inputs, const std::vector<int>& outputChannels,
                                   int frames, const std::vector<ParameterChange>& changes)
    {
        // A copy, because the channels may be resized below and the plug-in gets writable pointers
        // to them.
        auto in = inputs;
        std::vector<BusAudio> out;

        // Widths of 2 and 1 with 64 frames give one bus of two channels and one of a single
        // channel, 64 zeros in each.
        for (const int channels : outputChannels)
            out.emplace_back ((size_t) channels, std::vector<float> ((size_t) frames, 0.0f));

        std::vector<std::vector<float*>> inPointers, outPointers;
        std::vector<Vst::AudioBusBuffers> inBuses (in.size()), outBuses (out.size());

        // Points a bus at its channels through a list of pointers. audio and pointers must both
        // outlive the process call, as the bus copies nothing.
        const auto connect = [frames] (BusAudio& audio, std::vector<float*>& pointers, Vst::AudioBusBuffers& bus) {
            for (auto& channel : audio)
            {
                // A channel that is too short is filled up with zeros and one too long is cut, so
                // the plug-in can read every frame. The pointer is taken afterwards, as resizing
                // may move the samples.
                channel.resize ((size_t) frames);
                pointers.push_back (channel.data());
            }

            bus.numChannels = (int32) audio.size();
            // A bus without channels gets a null list.
            bus.channelBuffers32 = pointers.empty() ? nullptr : pointers.data();
        };

        inPointers.resize (in.size());
        outPointers.resize (out.size());

        for (size_t b = 0; b < in.size(); ++b)
            connect (in[b], inPointers[b], inBuses[b]);

        for (size_t b = 0; b < out.size(); ++b)
            connect (out[b], outPointers[b], outBuses[b]);

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = frames;
        data.numInputs = (int32) inBuses.size();
        data.numOutputs = (int32) outBuses.size();
        data.inputs = inBuses.empty() ? nullptr : inBuses.data();
        data.outputs = outBuses.empty() ? nullptr : outBuses.data();

        ParameterChanges parameterChanges;

        // Two changes of one parameter make two queues with the same id, both at the block's first
        // sample.
        for (const auto& change : changes)
            parameterChanges.queues.emplace_back (change.id, change.value);

        data.inputParameterChanges = &parameterChanges;

        Vst::ProcessContext context {};
        // Only the rate and the state are filled in; with no other flag set, the remaining fields
        // are not declared valid.
        context.sampleRate = rate;
        context.state = transport == Transport::playing ? Vst::ProcessContext::kPlaying : 0;

        // Without a transport the plug-in gets no context at all, which differs from a context
        // that says it is stopped.
        if (transport != Transport::none)
            data.processContext = &context;

        // When processing is off the plug-in is not called; the test fails and the caller gets the
        // silent output buffers.
        if (! processing || processor->process (data) != kResultOk)
            ADD_FAILURE() << "the plug-in did not process the block";

        return out;
    }

    // Setup comes first, then the buses, then activation, as VST 3 wants buses switched while the
    // component is inactive. The widths found are kept for processSilence.
    bool startProcessing (double sampleRate, int blockSize)
    {
        if (! setupProcessing (sampleRate, blockSize))
            return false;

        // Every bus is active at the width the plug-in describes.
        silentInputs.clear();
        outputWidths.clear();

        for (const auto direction : { Vst::kInput, Vst::kOutput })
        {
            for (int32 b = 0; b < component->getBusCount (Vst::kAudio, direction); ++b)
            {
                Vst::BusInfo info {};
                component->getBusInfo (Vst::kAudio, direction, b, info);
                component->activateBus (Vst::kAudio, direction, b, true);

                if (direction == Vst::kInput)
                    silentInputs.emplace_back ((size_t) info.channelCount, std::vector<float> ((size_t) blockSize));
                else
                    outputWidths.push_back (info.channelCount);
            }
        }

        // The size every later processSilence uses, equal to the maximum announced in the setup.
        block = blockSize;
        return setActive (true);
    }

    void processSilence (const std::vector<ParameterChange>& changes)
    {
        // Does nothing, and reports nothing, while processing is off, unlike process itself.
        if (processing)
            process (silentInputs, outputWidths, block, changes);
    }

    // Safe to repeat: each step checks its state first. The processor is dropped even if it was
    // fetched only for a bus arrangement, and getLatency then answers 0.
    void stopProcessing()
    {
        if (processing)
            setActive (false);

        if (processor != nullptr)
            processor->release();

        processor = nullptr;
    }

    bool openEditor (juce::Point<int> topLeft)
    {
        // The host's own connection, to the display the environment names. When this method
        // returns false, what it made so far stays in place until closeEditor.
        display = XOpenDisplay (nullptr);

        if (display == nullptr || controller == nullptr)
            return false;

        view = controller->createView (Vst::ViewType::kEditor);

        if (view == nullptr || view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
            return false;

        // The frame comes before attached, since the view reaches the run loop through it and may
        // register its handlers while it is being attached.
        view->setFrame (this);
        ViewRect size;
        view->getSize (&size);

        XSetWindowAttributes attributes {};
        // Keeps the window manager from moving, resizing or decorating the window, so it stays
        // where topLeft put it.
        attributes.override_redirect = True;
        // X refuses a window of zero width or height, so an empty size becomes 1 by 1.
        container =
            XCreateWindow (display, DefaultRootWindow (display), topLeft.x, topLeft.y,
                           (unsigned int) std::max (1, size.getWidth()), (unsigned int) std::max (1, size.getHeight()),
                           0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
        XMapWindow (display, container);
        // Waits until the server has the window, as the plug-in may look it up through a
        // connection of its own.
        XSync (display, False);

        // The pointer argument carries the window's number itself, not the address of a variable.
        return view->attached (reinterpret_cast<void*> (container), kPlatformTypeX11EmbedWindowID) == kResultOk;
    }

    void setContainerShown (bool shown)
    {
        if (display == nullptr || container == 0)
            return;

        if (shown)
            XMapWindow (display, container);
        else
            XUnmapWindow (display, container);

        // Sends the request out and waits for it, so the change has reached the server when the
        // method returns.
        XSync (display, False);
    }

    // View, container and connection are checked one by one, so an editor that opened only in
    // part, or not at all, can be closed too.
    void closeEditor (ViewRelease how)
    {
        if (view != nullptr)
        {
            switch (how)
            {
                case ViewRelease::removedThenFrameTaken:
                    view->removed();
                    view->setFrame (nullptr);
                    break;
                case ViewRelease::frameTakenThenRemoved:
                    view->setFrame (nullptr);
                    view->removed();
                    break;
                // The view is released with window and frame still set, for hosts that skip both
                // calls.
                case ViewRelease::releasedAttached:
                    break;
            }

            view->release();
            view = nullptr;
        }

        if (display != nullptr)
        {
            // Only after the view has gone: destroying the container also destroys any window the
            // plug-in placed inside it.
            if (container != 0)
                XDestroyWindow (display, container);

            XCloseDisplay (display);
        }

        // Cleared so that a second call, such as the one from the destructor, finds nothing to do.
        display = nullptr;
        container = 0;
    }

    HostApplication host;
    void* library = nullptr;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentConnection = nullptr;
    Vst::IConnectionPoint* controllerConnection = nullptr;
    Vst::IUnitInfo* unitInfo = nullptr;
    Vst::ParamID programParameter = Vst::kNoParamId;
    bool loaded = false;

    // Guards log, and nothing else.
    mutable std::mutex lock;
    std::vector<HandlerCall> log;
    // Atomic, because the test sets it while handler calls may be reading it on other threads.
    std::atomic<bool> reentrant { false };
    std::atomic<int> reentries { 0 };

    Vst::IAudioProcessor* processor = nullptr;
    bool processing = false;
    double rate = 0.0;
    Transport transport = Transport::none;
    int block = 0;
    std::vector<BusAudio> silentInputs;
    std::vector<int> outputWidths;

    IPlugView* view = nullptr;
    Display* display = nullptr;
    ::Window container = 0;
    std::vector<DescriptorRegistration> descriptors;
    std::vector<TimerRegistration> timers;
    // The last serial given out; the first registration gets 1, and none is used again.
    int lastSerial = 0;
    bool onePerCall = false;
    // Counts handlers really called; those skipped as let go go into the next counter instead.
    int loopCallbacks = 0;
    int callsOnHandlersLetGo = 0;
    int unregisterCalls = 0;
    IPlugView* unattachedView = nullptr;
};

Plugin::Plugin() : impl (std::make_unique<Impl>()) {}

// Defined here, where Impl is a complete type, as unique_ptr needs that to delete it.
Plugin::~Plugin() = default;

bool Plugin::isLoaded() const
{
    return impl->loaded;
}

unsigned int Plugin::getProgramParameter() const
{
    return impl->programParameter;
}

// Looks at the first program list only, and answers 0 when there is none.
int Plugin::getProgramCount() const
{
    Steinberg::Vst::ProgramListInfo info {};
    return impl->unitInfo->getProgramListInfo (0, info) == Steinberg::kResultTrue ? info.programCount : 0;
}

juce::String Plugin::getProgramName (int program) const
{
    Steinberg::Vst::ProgramListInfo info {};
    Steinberg::Vst::String128 name {};

    // The list is asked for by index but its names by the list's id; program is an index within
    // that list.
    if (impl->unitInfo->getProgramListInfo (0, info) != Steinberg::kResultTrue
        || impl->unitInfo->getProgramName (info.id, program, name) != Steinberg::kResultTrue)
        return {};

    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name)));
}

double Plugin::getParameterValue (unsigned int id) const
{
    return impl->controller->getParamNormalized (id);
}

// The controller does the scaling, so a test need not assume how programs are spread over 0 to 1.
double Plugin::getProgramParameterValue (int program) const
{
    return impl->controller->plainParamToNormalized (impl->programParameter, program);
}

int Plugin::getProgramOfValue (double normalised) const
{
    // The cast cuts off the fraction: a plain value of 2.9 would give program 2.
    return (int) impl->controller->normalizedParamToPlain (impl->programParameter, normalised);
}

std::vector<char> Plugin::getState()
{
    MemoryStream stream;
    // An empty vector stands for a refused getState as well as for a state of no bytes.
    return impl->component->getState (&stream) == Steinberg::kResultOk ? stream.bytes : std::vector<char> {};
}

bool Plugin::setState (const std::vector<char>& state)
{
    // The controller hears of the component's state from the host, as the interface asks; what
    // it answers says nothing about the state (the framework's says "not implemented").
    MemoryStream componentStream (state), controllerStream (state);

    // Asked first: if the component refuses the state, the controller is not told of it. Each has
    // a stream of its own, since reading moves the position.
    if (impl->component->setState (&componentStream) != Steinberg::kResultOk)
        return false;

    impl->controller->setComponentState (&controllerStream);
    return true;
}

// Leaves the controller uninformed on purpose, so the test sees what the plug-in passes on by
// itself.
bool Plugin::setStateOfComponentOnly (const std::vector<char>& state)
{
    MemoryStream stream (state);
    return impl->component->setState (&stream) == Steinberg::kResultOk;
}

int Plugin::getLatency() const
{
    // Does not fetch the processor, so the answer is 0 until a setup or bus arrangement call has
    // done so, and again after processing was stopped.
    return impl->processor != nullptr ? (int) impl->processor->getLatencySamples() : 0;
}

// Creates a view just to see whether there is one, and releases it without frame or window.
bool Plugin::offersEditorView()
{
    auto* view = impl->controller->createView (Steinberg::Vst::ViewType::kEditor);

    if (view == nullptr)
        return false;

    view->release();
    return true;
}

std::vector<HandlerCall> Plugin::calls() const
{
    const std::lock_guard<std::mutex> guard (impl->lock);
    // The copy is made under the lock; calls that come later do not show up in it.
    return impl->log;
}

unsigned int Plugin::getParameterId (int index) const
{
    Steinberg::Vst::ParameterInfo info {};
    return impl->controller->getParameterInfo (index, info) == Steinberg::kResultOk ? info.id
                                                                                    : Steinberg::Vst::kNoParamId;
}

// Sets the controller's value only; a change meant for the processor goes with a block, through
// process or processSilence.
void Plugin::setParameterValue (unsigned int id, double normalised)
{
    impl->controller->setParamNormalized (id, normalised);
}

// Stays on for the rest of this object's life.
void Plugin::callBackInOnEveryCall()
{
    impl->reentrant = true;
}

int Plugin::getReentries() const
{
    return impl->reentries.load();
}

bool Plugin::setParameterFromText (unsigned int id, const juce::String& text)
{
    Steinberg::Vst::String128 characters {};
    // The limit counts bytes, not characters: 128 units of two bytes make 256, the terminating
    // zero included.
    text.copyToUTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (characters), sizeof (characters));
    Steinberg::Vst::ParamValue value = 0.0;

    // Text the controller cannot turn into a value leaves the parameter as it was.
    return impl->controller->getParamValueByString (id, characters, value) == Steinberg::kResultOk
           && impl->controller->setParamNormalized (id, value) == Steinberg::kResultOk;
}

int Plugin::getAudioBusCount (bool input) const
{
    return impl->component->getBusCount (Steinberg::Vst::kAudio,
                                         input ? Steinberg::Vst::kInput : Steinberg::Vst::kOutput);
}

int Plugin::getAudioBusChannelCount (bool input, int bus) const
{
    // Starts at zero, so a bus the component does not know reads as 0 channels when it writes
    // nothing.
    Steinberg::Vst::BusInfo info {};
    impl->component->getBusInfo (Steinberg::Vst::kAudio, input ? Steinberg::Vst::kInput : Steinberg::Vst::kOutput, bus,
                                 info);
    return info.channelCount;
}

bool Plugin::activateBus (bool input, int bus, bool active)
{
    return impl->component->activateBus (Steinberg::Vst::kAudio,
                                         input ? Steinberg::Vst::kInput : Steinberg::Vst::kOutput, bus, active)
           == Steinberg::kResultTrue;
}

bool Plugin::setBusArrangements (const std::vector<std::uint64_t>& inputs, const std::vector<std::uint64_t>& outputs)
{
    // Copied because the interface takes pointers to non-const values.
    std::vector<Steinberg::Vst::SpeakerArrangement> in (inputs.begin(), inputs.end());
    std::vector<Steinberg::Vst::SpeakerArrangement> out (outputs.begin(), outputs.end());

    return impl->hasProcessor()
           && impl->processor->setBusArrangements (in.data(), (Steinberg::int32) in.size(), out.data(),
                                                   (Steinberg::int32) out.size())
                  == Steinberg::kResultTrue;
}

std::uint64_t Plugin::getBusArrangement (bool input, int bus) const
{
    // Remains 0 when there is no processor to ask.
    Steinberg::Vst::SpeakerArrangement arrangement = 0;

    if (impl->hasProcessor())
        impl->processor->getBusArrangement (input ? Steinberg::Vst::kInput : Steinberg::Vst::kOutput, bus, arrangement);

    return arrangement;
}

bool Plugin::setupProcessing (double sampleRate, int maxBlockSize)
{
    return impl->setupProcessing (sampleRate, maxBlockSize);
}

bool Plugin::setActive (bool active)
{
    return impl->setActive (active);
}

std::vector<BusAudio> Plugin::process (const std::vector<BusAudio>& inputs, const std::vector<int>& outputChannels,
                                       int frames, const std::vector<ParameterChange>& changes)
{
    return impl->process (inputs, outputChannels, frames, changes);
}

bool Plugin::startProcessing (double sampleRate, int blockSize)
{
    return impl->startProcessing (sampleRate, blockSize);
}

void Plugin::processSilence (const std::vector<ParameterChange>& changes)
{
    impl->processSilence (changes);
}

void Plugin::setTransport (Transport transport)
{
    impl->transport = transport;
}

bool Plugin::openEditor (juce::Point<int> topLeft)
{
    return impl->openEditor (topLeft);
}

void Plugin::closeEditor (ViewRelease how)
{
    impl->closeEditor (how);
}

// Holds one view at most, kept until the destructor releases it; further calls do nothing.
void Plugin::holdUnattachedView()
{
    if (impl->unattachedView == nullptr)
        impl->unattachedView = impl->controller->createView (Steinberg::Vst::ViewType::kEditor);
}

// The X window's number, or 0 while no editor window exists.
unsigned long Plugin::getContainer() const
{
    return impl->container;
}

void Plugin::setContainerShown (bool shown)
{
    impl->setContainerShown (shown);
}

int Plugin::getLoopCallbacks() const
{
    return impl->loopCallbacks;
}

void Plugin::removeOneRegistrationPerCall()
{
    impl->onePerCall = true;
}

int Plugin::getRegistrations() const
{
    // Includes registrations the loop kept after the plug-in let go of their handler, so a
    // remainder shows up here.
    return (int) (impl->descriptors.size() + impl->timers.size());
}

int Plugin::getUnregisterCalls() const
{
    return impl->unregisterCalls;
}

void Plugin::serveEveryRegistration()
{
    impl->serveEveryRegistration();
}

int Plugin::getCallsOnHandlersLetGo() const
{
    return impl->callsOnHandlersLetGo;
}

void Plugin::runFor (int milliseconds)
{
    // A condition that is never met makes it run the full time.
    runUntil ([] { return false; }, milliseconds);
}

bool Plugin::runUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);

    for (;;)
    {
        // At least one turn is made, even with a timeout of 0. The condition is checked before the
        // clock, so success on the last turn still counts. The end can be overrun by one turn, up
        // to 10 ms of waiting plus the handlers' own time.
        impl->turn();

        if (condition())
            return true;

        if (std::chrono::steady_clock::now() >= end)
            return false;
    }
}
} // namespace rawvst3

#pragma GCC diagnostic pop
