#pragma once

#include <type_traits>
#include <utility>

namespace brinka {

// One part of a state holder's state and what to do when it changes: a
// signal of the holder (a member function such as &Cubit::statusChanged),
// or a function that updates a model first and then emits.
template <class State, class Member, class Reaction> struct StateWatch {
    Member State::*member;
    Reaction react;
};

template <class State, class Member, class Reaction>
StateWatch<State, Member, Reaction> watch(Member State::*member, Reaction react) {
    return {member, std::move(react)};
}

// Swaps in the next state and, from one comparison with the previous one,
// runs the reaction of every watched part that changed, in the order given.
// Returns whether anything changed.
template <class Owner, class State, class... Watches>
bool publishState(Owner* owner, State& current, State next, const Watches&... watches) {
    if (next == current)
        return false;
    const State previous = std::exchange(current, std::move(next));
    const auto run = [&](const auto& watched) {
        if (previous.*(watched.member) == current.*(watched.member))
            return;
        if constexpr (std::is_member_function_pointer_v<std::decay_t<decltype(watched.react)>>)
            (owner->*(watched.react))();
        else
            watched.react();
    };
    (run(watches), ...);
    return true;
}

} // namespace brinka
