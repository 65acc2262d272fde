/*
 * Drives a CSubject with Recorder observers that share one log, then compares that log with the
 * delivery order the test expects. Notify takes ownership of the object it is given, so the tests
 * pass fresh heap objects and leave deletion to the subject. Observers are different: they are
 * locals of the test, and the subject only holds pointers to them. Several tests use the
 * recorders' hooks to notify again, or to change the observer list, while a delivery is still
 * under way. The last two cover the attachment that detaches on its own and the names carried by
 * the notification classes.
 */
#include "notify/Notification.h"

#include "notify/Attachment.h"
#include "notify/Observer.h"
#include "notify/Subject.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvo {
namespace {

using Log = std::vector<std::string>;

// Records "<name>:<code>" for every notification and runs an optional hook.
class Recorder : public CObserver {
public:
    Recorder(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void Update(CNotification* n) override
    {
        // The entry is written before the hook runs, so anything a hook sends is logged after the
        // notification that caused it. Nothing keeps n itself, because the subject destroys it.
        log_.push_back(name_ + ":" + std::to_string(n->code));
        if (onUpdate)
            onUpdate(n);
    }
    std::function<void(CNotification*)> onUpdate;

private:
    std::string name_;
    // Held by reference so that several recorders interleave in one vector; the log must therefore
    // outlive them.
    Log& log_;
};

// Counts destructions so tests can see the subject owns the notification.
class CountedNotification : public CNotification {
public:
    explicit CountedNotification(int& destroyed) : CNotification("Test", 1), destroyed_(destroyed) {}
    // The count lives outside the object because the test reads it after the object is gone.
    ~CountedNotification() override { ++destroyed_; }

private:
    int& destroyed_;
};

TEST(Subject, NotifyWithNoObserversDestroysTheNotification)
{
    CSubject subject;
    int destroyed = 0;
    subject.Notify(new CountedNotification(destroyed));
    EXPECT_EQ(destroyed, 1);
    subject.Notify(nullptr); // nothing to deliver, nothing to crash
}

TEST(Subject, DeliversInAttachOrderAndTwiceWhenAttachedTwice)
{
    Log log;
    Recorder a("a", log), b("b", log);
    CSubject subject;
    subject.Attach(&a);
    subject.Attach(&b);
    subject.Attach(&a);
    subject.Notify(new CFrequencyNotification(98700));
    EXPECT_EQ(log, (Log{"a:1001", "b:1001", "a:1001"}));

    log.clear();
    subject.Detach(&a); // removes both entries
    subject.Detach(&a); // not attached: nothing happens
    subject.Notify(new CBandNotification(4));
    EXPECT_EQ(log, (Log{"b:1002"}));
}

// The controller restores the band's frequency from inside its Update; the
// nested 1001 reaches everyone before the 1002 reaches the next observer.
TEST(Subject, NestedNotificationsCompleteInsideTheOuterUpdate)
{
    Log log;
    Recorder controller("controller", log), window("window", log);
    CSubject radio;
    radio.Attach(&controller);
    radio.Attach(&window);
    controller.onUpdate = [&](CNotification* n) {
        // Without this condition the nested 1001 would run the hook again and the recursion would
        // not end.
        if (n->code == NotifyCode::BandChanged)
            radio.Notify(new CFrequencyNotification(1000));
    };
    radio.Notify(new CBandNotification(4));
    EXPECT_EQ(log, (Log{"controller:1002", "controller:1001", "window:1001", "window:1002"}));
}

TEST(Subject, ObserverDetachingItselfDuringDispatchIsNotCalledAgain)
{
    Log log;
    Recorder a("a", log), b("b", log), c("c", log);
    CSubject subject;
    subject.Attach(&a);
    subject.Attach(&b);
    subject.Attach(&c);
    // The entry is removed while its own Update is running; c must still get 7, so the removal may
    // not make the delivery skip the next observer.
    b.onUpdate = [&](CNotification*) { subject.Detach(&b); };
    subject.Notify(new CNotification("x", 7));
    subject.Notify(new CNotification("x", 8));
    EXPECT_EQ(log, (Log{"a:7", "b:7", "c:7", "a:8", "c:8"}));
    EXPECT_EQ(subject.ObserverCount(), 2);
}

TEST(Subject, ObserverDetachedByAnotherDuringDispatchMissesTheRest)
{
    Log log;
    Recorder a("a", log), b("b", log);
    CSubject subject;
    subject.Attach(&a);
    subject.Attach(&b);
    a.onUpdate = [&](CNotification*) { subject.Detach(&b); };
    // b is attached when delivery starts and still gets nothing. Walking a copy of the list
    // without checking it again would log "b:1" too.
    subject.Notify(new CNotification("x", 1));
    EXPECT_EQ(log, (Log{"a:1"}));
}

TEST(Subject, ObserverAttachedDuringDispatchHearsOnlyTheNextNotification)
{
    Log log;
    Recorder a("a", log), late("late", log);
    CSubject subject;
    subject.Attach(&a);
    a.onUpdate = [&](CNotification* n) {
        // Limited to code 1, since attaching twice gives two entries and the second notification
        // would add late again.
        if (n->code == 1)
            subject.Attach(&late);
    };
    subject.Notify(new CNotification("x", 1));
    subject.Notify(new CNotification("x", 2));
    EXPECT_EQ(log, (Log{"a:1", "a:2", "late:2"}));
}

TEST(Subject, DetachAllDuringDispatchStopsDelivery)
{
    Log log;
    Recorder a("a", log), b("b", log);
    CSubject subject;
    subject.Attach(&a);
    subject.Attach(&b);
    a.onUpdate = [&](CNotification*) { subject.DetachAll(); };
    subject.Notify(new CNotification("x", 1));
    EXPECT_EQ(log, (Log{"a:1"}));
    EXPECT_EQ(subject.ObserverCount(), 0);
}

TEST(Attachment, DetachesWhenDestroyedAndOnReset)
{
    Log log;
    // Declared outside the block because the attachment's destructor still has to reach the
    // subject it is attached to.
    CSubject first, second;
    {
        Recorder window("w", log);
        // Declared after window and so destroyed before it, which means the detaching happens
        // while the observer is still alive.
        CAttachment attachment(first, window);
        first.Notify(new CNotification("x", 1));
        attachment.Reset(&second, &window);
        EXPECT_EQ(first.ObserverCount(), 0);
        second.Notify(new CNotification("x", 2));
        EXPECT_EQ(second.ObserverCount(), 1);
    }
    // The window died without Detach: the subject no longer knows it.
    EXPECT_EQ(second.ObserverCount(), 0);
    second.Notify(new CNotification("x", 3));
    EXPECT_EQ(log, (Log{"w:1", "w:2"}));
}

TEST(Notification, ClassesCarryTheirNamesCodesAndValues)
{
    CAudioPropNotification volume(NotifyCode::VolumeChanged, -2000);
    EXPECT_EQ(volume.name, "Audio Prop Changed");
    EXPECT_EQ(volume.value, -2000);
    CConnectivityNotification arrived(NotifyCode::DeviceArrived);
    EXPECT_EQ(arrived.name, "Connectivity Changed");
    // Scheduler and recorded notifications share this name, so the name alone does not tell them
    // apart.
    EXPECT_EQ(CSchedulerNotification(NotifyCode::EventStarting, 0).name, "SchedulerEvent");
    EXPECT_EQ(CRecordedNotification(NotifyCode::RecordedAdded, 0).name, "SchedulerEvent");
    EXPECT_EQ(CFrequencyNotification(1).name, "Frequency Changed");
    EXPECT_EQ(CBandNotification(1).name, "Band Changed");
}

} // namespace
} // namespace korvo
