#pragma once
// What the two halves of a loop-closing delay share: a send half that takes
// the input and a return half that owns the outputs, with no wire between
// them, so that a loop through the pair is no loop of the graph. The halves
// point at each other (not owned; both belong to the processing container)
// and act as one module for voices: a copy of one half made for a voice is
// joined to the copy of the other made in the same pass.
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/ug_base.h"

namespace feedback_pair {

using ClonePass = std::vector<std::pair<ug_base*, ug_base*>>;

// The copy of `module` made in this voice pass, or null.
inline ug_base* CopyInPass(const ug_base* module, const ClonePass& pass) noexcept
{
    for (const auto& [original, copy] : pass)
        if (original == module) return copy;
    return nullptr;
}

// Joins the halves both ways and sends every wire drawn from the send
// half's outputs to the return half's plugs of the same names (GUI thread,
// while the graph is built).
template <class Send, class Return>
void Join(Send& send, Return& ret, std::initializer_list<const char16_t*> forwarded)
{
    send.SetPartner(&ret);
    ret.SetPartner(&send);
    for (const char16_t* name : forwarded) {
        UPlug* from = send.GetPlugByName(name);
        UPlug* to = ret.GetPlugByName(name);
        if (from && to && from != to) from->redirect = to;
    }
}

// A voice copy of one half: joined to the copy of its original's partner
// once that exists (whichever half is connected second completes it).
template <class Self, class Partner>
void JoinClone(Self& copy, const ug_base* original, const ClonePass& pass)
{
    const Partner* original_partner = static_cast<const Self*>(original)->Partner();
    if (auto* partner_copy = static_cast<Partner*>(CopyInPass(original_partner, pass))) {
        copy.SetPartner(partner_copy);
        partner_copy->SetPartner(&copy);
    }
}

}  // namespace feedback_pair
