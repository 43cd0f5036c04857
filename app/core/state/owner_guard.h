#pragma once
#include <QObject>
#include <QPointer>

namespace velmorant {

// For a coroutine that works on behalf of a QObject (a screen model, a page): the object may be
// deleted while the coroutine is suspended, and touching it afterwards is a use after free. Take the
// guard before the first co_await and check it after every one:
//
//     Task<> VehicleFormModel::save(VehicleDraft draft) {
//         OwnerGuard guard(this);
//         const bool saved = co_await controller.save(std::move(draft));
//         if (!guard) co_return;  // the page is gone: end quietly
//         ...
//     }
template <typename O = QObject>
class OwnerGuard {
public:
    explicit OwnerGuard(O* owner) : owner_(owner) {}
    explicit operator bool() const { return !owner_.isNull(); }
    O* get() const { return owner_.data(); }
    O* operator->() const { return owner_.data(); }

private:
    QPointer<O> owner_;
};

template <typename O>
OwnerGuard(O*) -> OwnerGuard<O>;

}  // namespace velmorant
