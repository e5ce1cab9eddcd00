/*
 * Links a component to its object's world: enabling and routines are passed on to the world, while
 * messages are matched by name against the component's own handlers. transform() and world() need
 * an attached object, so they can't be used in a constructor; the routine calls and setEnabled
 * check for one first.
 */
#include "engine/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/game_object.h"
#include "engine/world.h"

namespace eng {

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }

void Component::setEnabled(bool e) {
    if (enabled_ == e) return;
    // Set before the world is told, so isActiveAndEnabled() already gives the new answer during
    // that call.
    enabled_ = e;
    if (object_) object_->world().componentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

const std::string& Component::typeName() const {
    // Cached on first use. During a base class constructor typeid sees only that base, so a call
    // there would keep the wrong name for good.
    if (typeName_.empty()) {
        int status = 0;
        const char* mangled = typeid(*this).name();
        char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
        std::string n = (status == 0 && d) ? d : mangled;
        // The demangler allocates its result with malloc; n already holds a copy, and freeing null
        // is harmless.
        std::free(d);
        auto pos = n.rfind("::");
        typeName_ = pos == std::string::npos ? n : n.substr(pos + 2);
    }
    return typeName_;
}

bool Component::receive(const std::string& name, const MsgArg& arg) {
    bool any = false;
    // Index loop: a handler may register further handlers.
    for (size_t i = 0; i < handlers_.size(); ++i) {
        if (handlers_[i].first == name) {
            auto h = handlers_[i].second;  // the handler may destroy this component's state
            h(arg);
            any = true;
        }
    }
    return any;
}

bool Component::handles(const std::string& name) const {
    for (auto& h : handlers_)
        if (h.first == name) return true;
    return false;
}

RoutineHandle Component::startRoutine(Routine r) {
    if (!object_) return {};
    return object_->world().startRoutine(this, std::move(r));
}

void Component::stopRoutine(RoutineHandle h) {
    if (object_) object_->world().stopRoutine(h);
}

void Component::stopAllRoutines() {
    if (object_) object_->world().stopRoutinesOf(this);
}

}  // namespace eng
