// Graph wiring, execution order and voice copies of ug_base (GUI thread,
// engine stopped).
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

#include "engine/GrowingInputModule.h"
#include "engine/USampBlock.h"
#include "engine/VnAudioMaster.h"
#include "engine/VnException.h"
#include "engine/midi_output.h"
#include "engine/ug_base.h"
#include "engine/ug_container.h"
#include "engine/ug_voice_mute.h"

namespace {

void CopyValue(const UPlug* from, UPlug* to)
{
    switch (from->datatype) {
    case DT_ENUM:
        *to->ValueAs<int16_t>() = *from->ValueAs<int16_t>();
        break;
    case DT_TEXT:
        if (to->datatype == DT_TEXT) *to->ValueAs<std::u16string>() = *from->ValueAs<std::u16string>();
        break;
    case DT_DOUBLE:
        std::memcpy(to->value_ptr, from->value_ptr, 8);
        break;
    case DT_BOOL:
        *to->ValueAs<uint8_t>() = *from->ValueAs<uint8_t>();
        break;
    case DT_FSAMPLE:
        // The address of the block is copied, not its samples: the input then reads straight from
        // the output's block. That block must exist before the wire is made.
        if (to->datatype == DT_FSAMPLE) *to->ValueAs<USampBlock*>() = from->GetSampleBlock();
        break;
    case DT_FLOAT:
    case DT_INT:
        std::memcpy(to->value_ptr, from->value_ptr, 4);
        break;
    default:
        break;
    }
}

// One Connector object is listed at both ends, so DeleteConnector has to take it out of both lists
// before freeing it. An input of the same datatype starts with the output's present value.
void MakeConnector(UPlug* from, UPlug* to)
{
    auto* c = new Connector{from, to};
    from->connectors.push_back(c);
    to->connectors.push_back(c);
    if (from->datatype == DT_MIDI && from->IsOutput() && from->value_ptr) from->ValueAs<midi_output>()->plug = from;
    if (from->value_ptr && to->value_ptr && from->datatype == to->datatype) CopyValue(from, to);
}

void DeleteConnector(Connector* c)
{
    c->from->RemoveConnector(c);
    c->to->RemoveConnector(c);
    delete c;
}

}  // namespace

// A plain input takes one wire. When a second arrives, an adder is put in front: the old wire is
// removed, both sources go into the adder, and its plug 0 feeds the input. The input's redirect
// then names plug 1 of the adder, so a third wire is led there by the loops at the top. MIDI
// inputs take several wires directly, and growing inputs extend themselves.
void ug_base::ConnectPlugs(UPlug* from, UPlug* to)
{
    while (to->redirect) to = to->redirect;
    while (from->redirect) from = from->redirect;
    // A wire runs from an output to an input. A damaged project can name its
    // ends the other way round; connecting them would write a sample block
    // address over an output's own block.
    if (!from->IsOutput() || to->IsOutput()) return;

    if (to->HasConnectors() && to->datatype != DT_MIDI) {
        if (to->flags & PF_GROWING) {
            if (auto* g = dynamic_cast<GrowingInputModule*>(to->owner)) {
                g->AddInput(from);
                return;
            }
        }
        ug_container* container = to->owner->GetParentContainer();
        ug_base* adder = container ? container->CreateAdder(to->datatype) : nullptr;
        auto* grow = dynamic_cast<GrowingInputModule*>(adder);
        if (!grow || adder->GetPlugCount() < 2) {
            // No adder for this data type: the input keeps its first source.
            return;
        }
        Connector* old = to->connectors.front();
        UPlug* old_source = old->from;
        DeleteConnector(old);
        grow->AddInput(from);
        grow->AddInput(old_source);
        // The redirect may be set only after this call. Set earlier, it would lead the adder's own
        // output back into the adder's input.
        ConnectPlugs(adder->GetPlug(0), to);
        to->redirect = adder->GetPlug(1);
        return;
    }
    MakeConnector(from, to);
}

// ---------------------------------------------------------------- voice marks

bool ug_base::RequiresPolyphony() const
{
    // Voices may be summed ahead of a linear input without changing the result, but not ahead of a
    // non-linear one: squaring 1 and 2 apart gives 5 in total, squaring their sum gives 9.
    // PF_VOICE_SIGNAL comes from PropagateVoiceDownstream, which has to run first.
    for (const UPlug* p : plugs)
        if (!p->IsOutput() && (p->flags & PF_VOICE_SIGNAL) && (p->flags & PF_NON_LINEAR)) return true;
    return false;
}

void ug_base::PropagateVoiceDownstream()
{
    if (flags & (UGF_VOICE_MARK_DOWN | UGF_BARRIER)) return;
    // Marked before the recursion, so that a loop in the wiring ends here. An input on a barrier
    // module still gets PF_VOICE_SIGNAL, because the caller sets it before the barrier is tested.
    flags |= UGF_VOICE_MARK_DOWN;
    for (UPlug* p : plugs) {
        if (!p->IsOutput() || p->datatype == DT_MIDI) continue;
        for (Connector* c : p->connectors) {
            c->to->flags |= PF_VOICE_SIGNAL;
            c->to->owner->PropagateVoiceDownstream();
        }
    }
}

void ug_base::PropagateVoiceUpstream()
{
    // Goes on only through modules that carry the downstream mark, so that pass must be complete
    // before this one. A module with both marks lies between the two starting points, and
    // MakePolyphonicIfMarked turns such a module polyphonic.
    if (!(flags & UGF_VOICE_MARK_DOWN) || (flags & UGF_VOICE_MARK_UP)) return;
    flags |= UGF_VOICE_MARK_UP;
    for (UPlug* p : plugs) {
        if (p->IsOutput()) continue;
        for (Connector* c : p->connectors) c->from->owner->PropagateVoiceUpstream();
    }
}

void ug_base::MakePolyphonicIfMarked()
{
    if ((flags & UGF_VOICE_MARK_DOWN) && (flags & UGF_VOICE_MARK_UP)) flags |= UGF_POLYPHONIC;
}

void ug_base::PropagateGroupDownstream(int id)
{
    if (voice_number == 0 || voice_number == id || (flags & UGF_BARRIER)) return;
    // An unset module (-1) takes the group's id, and one that belongs to another group falls to 0:
    // reached by 3 and then by 5, it goes from -1 to 3 to 0. Zero is final, so the recursion ends
    // even in a loop.
    voice_number = voice_number < 0 ? id : 0;
    for (UPlug* p : plugs) {
        if (!p->IsOutput()) continue;
        for (Connector* c : p->connectors) {
            ug_base* m = c->to->owner;
            if (m->GetParentContainer() == GetParentContainer()) m->PropagateGroupDownstream(id);
        }
    }
}

// Merges ids as PropagateGroupDownstream does, but passes over MIDI inputs and does not stop at
// the edge of the container.
void ug_base::PropagateGroupUpstream(int id)
{
    if (voice_number == 0 || voice_number == id || (flags & UGF_BARRIER)) return;
    voice_number = voice_number < 0 ? id : 0;
    for (UPlug* p : plugs) {
        if (p->IsOutput() || p->datatype == DT_MIDI) continue;
        for (Connector* c : p->connectors) c->from->owner->PropagateGroupUpstream(id);
    }
}

// ---------------------------------------------------------------- execution order

ug_base* ug_base::FindSortStart()
{
    // Walks downstream from one unplaced module to the next until none follows. The marks keep the
    // walk from circling in a loop and are taken back at the end, so the sort orders are left as
    // they were found.
    std::vector<ug_base*> marked;
    ug_base* m = this;
    for (;;) {
        m->sort_order = SORT_ON_PATH;
        marked.push_back(m);
        ug_base* next = nullptr;
        for (auto it = m->plugs.rbegin(); it != m->plugs.rend() && !next; ++it) {
            if (!(*it)->IsOutput()) continue;
            for (Connector* c : (*it)->connectors) {
                if (c->to->owner->sort_order == SORT_UNPLACED) {
                    next = c->to->owner;
                    break;
                }
            }
        }
        if (!next) break;
        m = next;
    }
    for (ug_base* p : marked) p->sort_order = SORT_UNPLACED;
    return m;
}

// Returns one more than the highest order found downstream: 0 with nothing there, 9 with modules
// at 4 and 8. A module on the current path answers -2, which the starting value of -1 outweighs.
// The marks stay set, and the caller must undo them through path.
int ug_base::CalcDepth(std::vector<ug_base*>& path)
{
    if (sort_order != SORT_UNPLACED) return sort_order;
    sort_order = SORT_ON_PATH;
    path.push_back(this);
    int deepest = -1;
    for (UPlug* p : plugs) {
        if (!p->IsOutput()) continue;
        for (Connector* c : p->connectors) deepest = std::max(deepest, c->to->owner->CalcDepth(path));
    }
    return deepest + 1;
}

void ug_base::CheckUpstream(std::vector<ug_base*>& work)
{
    int running_min = 99999;
    for (auto it = plugs.rbegin(); it != plugs.rend(); ++it) {
        if ((*it)->IsOutput()) continue;
        for (Connector* c : (*it)->connectors) {
            ug_base* r = c->from->owner;
            if (r == this) throw VnException(VnException::FEEDBACK, this, this);
            if (r->sort_order == SORT_UNPLACED) {
                r->sort_order = SORT_ON_PATH;
                work.push_back(r);
            } else if (r->sort_order >= 0) {
                running_min = std::min(running_min, r->sort_order);
                // A source has to sort at least as high as the module it feeds. One already placed
                // lower must also lie downstream of it, which makes the wiring a loop.
                if (running_min < sort_order) throw VnException(VnException::FEEDBACK, this, r);
            }
        }
    }
}

void ug_base::PlaceUpstream(std::vector<ug_base*>& work)
{
    if (sort_order >= 0) return;
    // The scan of the outputs resumes where an earlier try stopped at a module
    // not yet placed: placed modules stay placed, so each wire is looked at
    // once per sort however often this module is retried.
    for (; sort_scan_plug_ < plugs.size(); ++sort_scan_plug_, sort_scan_wire_ = 0) {
        const UPlug* p = plugs[sort_scan_plug_];
        if (!p->IsOutput()) continue;
        for (; sort_scan_wire_ < p->connectors.size(); ++sort_scan_wire_) {
            const int far = p->connectors[sort_scan_wire_]->to->owner->sort_order;
            if (far < 0) {
                sort_order = SORT_UNPLACED;  // placed later, from another start
                return;
            }
            sort_scan_deepest_ = std::max(sort_scan_deepest_, far);
        }
    }
    // Sources at -1 are marked as they are met, so a second wire from one
    // finds it marked: each joins the work list once, in the order met.
    const size_t first_source = work.size();
    int running_min = 99999;
    ug_base* candidate = nullptr;
    for (UPlug* p : plugs) {
        if (p->IsOutput()) continue;
        for (Connector* c : p->connectors) {
            ug_base* src = c->from->owner;
            if (src == this) {
                // The sources marked during this call are put back to unplaced before the throw,
                // so that none is left marked without being on the list.
                for (size_t i = first_source; i < work.size(); ++i) work[i]->sort_order = SORT_UNPLACED;
                work.resize(first_source);
                throw VnException(VnException::FEEDBACK, this, this);
            }
            if (src->sort_order == SORT_UNPLACED) {
                src->sort_order = SORT_ON_PATH;
                work.push_back(src);
            } else if (src->sort_order >= 0) {
                running_min = std::min(running_min, src->sort_order);
                candidate = src;
            }
        }
    }
    // With destinations at 0 and 4 the order becomes 8, or 208 for a module that sorts early. It
    // is set before the sources are judged against it below.
    sort_order = sort_scan_deepest_ + ((flags & UGF_SORTS_EARLY) ? 204 : 4);
    ResetSortScan();
    if (running_min < sort_order) throw VnException(VnException::FEEDBACK, candidate, this);
}

// Gives higher orders to modules further upstream. For a chain A to B to C, FindSortStart goes
// from A to C, which gets 0; its source B then gets 4 and A gets 8. Each round places at least its
// start module, so the outer loop ends. A module that already has an order of 0 or more keeps it.
void ug_container::SortModules()
{
    std::vector<ug_base*> all;
    CollectModules(all);
    for (ug_base* m : all) m->ResetSortScan();
    size_t front = 0;
    for (;;) {
        while (front < all.size() && all[front]->sort_order >= 0) ++front;
        if (front == all.size()) break;
        ug_base* start = all[front]->FindSortStart();
        std::vector<ug_base*> path;
        const int depth = start->CalcDepth(path);
        for (ug_base* p : path) p->sort_order = SORT_UNPLACED;
        start->sort_order = depth + ((start->flags & UGF_SORTS_EARLY) ? 200 : 0);
        std::vector<ug_base*> work;
        start->CheckUpstream(work);
        // The list grows while it is worked through, so it is walked by index; an iterator could
        // be invalidated by the push_back in PlaceUpstream.
        for (size_t i = 0; i < work.size(); ++i) work[i]->PlaceUpstream(work);
    }
}

// ---------------------------------------------------------------- voice mutes

void ug_base::InsertVoiceMutes()
{
    if (!(flags & UGF_POLYPHONIC) || (flags & UGF_VOICE_MUTE)) return;
    ug_container* container = GetParentContainer();
    if (!container) return;
    for (auto pit = plugs.rbegin(); pit != plugs.rend(); ++pit) {
        UPlug* out = *pit;
        if (!out->IsOutput()) continue;
        // A copy of the list, because deleting and making wires changes the output's own list
        // during the loop.
        const std::vector<Connector*> wires(out->connectors);
        for (auto it = wires.rbegin(); it != wires.rend(); ++it) {
            UPlug* dest = (*it)->to;
            ug_base* shared = dest->owner;
            if (shared->flags & UGF_POLYPHONIC) continue;
            DeleteConnector(*it);
            UPlug* source = out;
            // Modules that take voices themselves, and MIDI, are fed by the
            // adder directly.
            ug_base* mute = nullptr;
            if (!(shared->flags & UGF_TAKES_VOICES) && out->datatype != DT_MIDI) mute = new ug_voice_mute();
            if (mute) {
                mute->audio_master = audio_master;
                AudioMaster()->AssignHandle(mute);
                mute->flags |= UGF_POLYPHONIC | UGF_VOICE_MUTE;
                container->AddModule(mute);
                mute->patch_parameter_container = container;
                mute->BuildFromPinList();
                // The code below uses plugs 0, 2 and 3; a mute with fewer than four plugs is left
                // unwired and the voice goes on without it.
                if (mute->GetPlugCount() < 4) {
                    source = out;
                } else {
                    Voice* v0 = container->GetVoice(0);
                    if (v0->note_source && (v0->note_source->flags & UGF_DRUM_TRIGGER))
                        mute->GetPlug(3)->SetValueFromString(u"1");
                    ConnectPlugs(out, mute->GetPlug(0));
                    source = mute->GetPlug(2);
                }
            }
            if (dest->flags & PF_GROWING) {
                dest->redirect = nullptr;
                ConnectPlugs(source, dest);
                shared->flags |= UGF_BARRIER;
                continue;
            }
            ug_base* adder = container->CreateAdder(out->datatype);
            if (!adder || adder->GetPlugCount() < 2) {
                // No adder for this data type: the voice stays wired directly.
                dest->redirect = nullptr;
                MakeConnector(source, dest);
                continue;
            }
            ConnectPlugs(source, adder->GetPlug(1));
            // An old redirect would lead the adder's output away from the input it is meant for.
            // Once that wire is made, the redirect is pointed at the adder, so the wires that
            // ConnectClone adds for further voices join there.
            dest->redirect = nullptr;
            ConnectPlugs(adder->GetPlug(0), dest);
            if (shared->flags & UGF_TAKES_VOICES) adder->flags |= UGF_TAKES_VOICES;
            adder->flags |= UGF_BARRIER;
            dest->redirect = adder->GetPlug(1);
        }
    }
}

// ---------------------------------------------------------------- voice copies

ug_base* ug_base::Clone()
{
    ug_base* copy = Create();
    SetupClone(copy);
    return copy;
}

void ug_base::SetupClone(ug_base* copy)
{
    // The copy goes to the end of the chain, so next_clone lists the copies in the order they were
    // made.
    ug_base* last = this;
    while (last->next_clone) last = last->next_clone;
    last->next_clone = copy;
    copy->clone_source = this;
    copy->document_object = document_object;
    copy->handle = handle;
    copy->sort_order = sort_order;
    copy->parent_container = parent_container;
    copy->patch_parameter_container = patch_parameter_container;
    copy->audio_master = audio_master;
    copy->CopyPlugsFrom(this);
    // Copied last, so the original's flags replace whatever building the plugs has set. The copy
    // has been neither opened nor suspended, so those two bits are cleared.
    copy->flags = flags & ~static_cast<uint32_t>(UGF_SUSPENDED | UGF_OPEN);
}

void ug_base::CopyPlugsFrom(ug_base* source)
{
    CreatePlugsFromPinList();
    // Plugs beyond the copy's own pin list are taken from the source: if the list makes 4 and the
    // source has 6, those at 4 and 5 are copied.
    for (int i = GetPlugCount(); i < source->GetPlugCount(); ++i) AddPlug(new UPlug(this, *source->GetPlug(i)));
    SetupPlugs();
}

void ug_base::ConnectClone(ug_base* original, const std::vector<std::pair<ug_base*, ug_base*>>& lookup)
{
    // The lookup list holds every module copied for this voice (the per-voice
    // modules, and the modules inside a copied container); any other module
    // stands for itself.
    auto copy_of = [&](ug_base* m) -> ug_base* {
        for (const auto& [from, to] : lookup)
            if (from == m) return to;
        return nullptr;
    };
    for (int i = original->GetPlugCount() - 1; i >= 0; --i) {
        UPlug* op = original->GetPlug(i);
        const std::vector<Connector*> wires(op->connectors);
        for (auto it = wires.rbegin(); it != wires.rend(); ++it) {
            Connector* c = *it;
            if (c->from->owner != original) {
                // A wire between two copied modules shows up at both ends but is made from its
                // source's side, so it is not doubled. A source that was not copied feeds the new
                // module as well.
                if (copy_of(c->from->owner)) continue;  // wired from that module's own copy
                if (UPlug* mine = PlugAt(i)) ConnectPlugs(c->from, mine);
            } else {
                ug_base* dest = copy_of(c->to->owner);
                // A shared destination is used itself. Its input is already wired, so the redirect
                // or growing input left by InsertVoiceMutes takes in the further voice. All
                // modules of the voice must have been copied, plugs included, before this runs.
                if (!dest) dest = c->to->owner;
                UPlug* mine = PlugAt(i);
                UPlug* theirs = dest->PlugAt(c->to->index);
                if (mine && theirs) ConnectPlugs(mine, theirs);
            }
        }
    }
}
