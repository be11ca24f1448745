#pragma once
// The host's observer interfaces. Builders carry both tables; nothing in the host calls through
// them yet, so they hold only their ends of life.
namespace Orvik {

// An object that observes others.
class IGenericObserver {
protected:
    IGenericObserver() = default;
    IGenericObserver(const IGenericObserver&) = default;
    IGenericObserver& operator=(const IGenericObserver&) = default;
    virtual ~IGenericObserver() = default;
};

// An object that belongs to an observable parent.
class IChildOfObservable {
protected:
    IChildOfObservable() = default;
    IChildOfObservable(const IChildOfObservable&) = default;
    IChildOfObservable& operator=(const IChildOfObservable&) = default;
    virtual ~IChildOfObservable() = default;
};

}  // namespace Orvik
