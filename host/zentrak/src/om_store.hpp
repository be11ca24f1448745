#pragma once
// The object manager's session state: objects by tag, the reverse index, undo. Internal to zentrak.
#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "om_access.hpp"
#include "zentrak/om.hpp"
#include "zentrak/session.hpp"

namespace Orvik::OM {

struct ObjectDeleter {
    void operator()(Object* object) const {
        void* memory = dynamic_cast<void*>(object);
        object->~Object();
        ::operator delete(memory);
    }
};
using ObjectPtr = std::unique_ptr<Object, ObjectDeleter>;

// Friend of Ref, RefVla and Object: the only writer of references and object headers.
class ObjectStore {
public:
    struct UndoRecord {
        enum Kind { Created, Deleted, Modified } kind;
        Tag tag;
        ObjectPtr object;  // the deleted object, or the snapshot of a modified one
        bool wasRoot = false;
    };

    std::vector<ObjectPtr> objects{1};  // index = tag; slot 0 is no object
    std::unordered_set<Tag> roots;
    std::unordered_map<Tag, std::vector<Tag>> referrers;  // target -> referrers, one entry per reference
    std::vector<UndoRecord> undo;
    std::vector<std::size_t> marks;
    std::unordered_set<Tag> loggedSinceMark;
    // The open rollback scope (only the outermost one counts): where its records start, what it
    // has snapshot, and what it added to the set logged since the user's mark.
    int scopeDepth = 0;
    std::size_t scopeStart = 0;
    std::unordered_set<Tag> loggedSinceScope;
    std::vector<Tag> markLoggedInScope;
    Tag creationPart = NULL_TAG;

    static ObjectStore& Get() {
        static ObjectStore store;
        return store;
    }

    static ObjectPtr Construct(ClassId cls) {
        const ClassInfo& info = Registry::Get(cls);
        const ClassInfo* sized = &info;
        while (sized && !sized->size) sized = Registry::Base(sized->id);
        if (!info.create || !sized)
            GM_RAISE(Error::OM_ERR_NO_SUCH_CLASS, "class %s cannot be created", info.name.c_str());
        const std::uint64_t size = sized->size(nullptr);
        void* memory = ::operator new(static_cast<std::size_t>(size));
        Object* object = nullptr;
        try {
            object = info.create(memory, 0, nullptr);
        } catch (...) {
            ::operator delete(memory);
            throw;
        }
        if (!object) {
            ::operator delete(memory);
            GM_INTERNAL("create callback of %s made no object", info.name.c_str());
        }
        object->m_classId = cls;
        return ObjectPtr(object);
    }

    template <class F>
    static void ForEachAttribute(ClassId cls, F&& f) {
        for (const ClassInfo* info : Registry::Lineage(cls))
            for (const auto& entry : info->attributes) f(entry);
    }

    static void ForEachReference(const Object* object, const ClassAttributeStruct& entry,
                                 const std::function<void(Tag)>& f) {
        const std::uint16_t code = TypeCodeOf(entry.type);
        if (!Access::IsReferenceCode(code)) return;
        if (Access::IsOptional(entry)) {
            for (const auto& optional : object->m_optional)
                if (optional.number == entry.number)
                    for (Tag tag : optional.tags) f(tag);
            return;
        }
        if (Access::IsVariable(entry)) {
            for (Tag tag : static_cast<const RefVla*>(Access::Address(object, entry))->m_tags)
                if (tag) f(tag);
        } else if (Tag tag = static_cast<const Ref*>(Access::Address(object, entry))->m_tag) {
            f(tag);
        }
    }

    static std::vector<Tag> References(const Object* object) {
        std::vector<Tag> tags;
        ForEachAttribute(object->GetClassId(), [&](const ClassAttributeStruct& entry) {
            ForEachReference(object, entry, [&](Tag tag) { tags.push_back(tag); });
        });
        return tags;
    }

    void AddReferrer(Tag target, Tag referrer) {
        if (target && referrer) referrers[target].push_back(referrer);
    }
    void RemoveReferrer(Tag target, Tag referrer) {
        if (!target || !referrer) return;
        auto found = referrers.find(target);
        if (found == referrers.end()) return;
        // Referrers stay in the order they came, so "the first referrer of a class" is the
        // earliest one and is found without walking later ones. The latest is removed most often
        // (a split drops its newest sections first), so the search starts from the back.
        auto& list = found->second;
        if (auto at = std::find(list.rbegin(), list.rend(), referrer); at != list.rend())
            list.erase(std::next(at).base());
        if (list.empty()) referrers.erase(found);
    }
    void Index(const Object* object) {
        for (Tag tag : References(object)) AddReferrer(tag, object->m_tag);
    }
    void Unindex(const Object* object) {
        for (Tag tag : References(object)) RemoveReferrer(tag, object->m_tag);
    }

    static void ApplyDefaults(Object* object) {
        ForEachAttribute(object->GetClassId(), [&](const ClassAttributeStruct& entry) {
            const std::uint16_t code = TypeCodeOf(entry.type);
            if (!(entry.flags & ATT_HAS_DEFAULT) || !entry.values || Access::IsOptional(entry) ||
                Access::IsReferenceCode(code) || Access::IsVariable(entry))
                return;
            Access::WithPlainType(code, [&](auto type) {
                using T = typename decltype(type)::type;
                const T& value = static_cast<const T*>(entry.values)[0];
                for (auto& element : Access::Elements<T>(object, entry)) element = value;
            });
        });
    }

    // Copies every value; the reverse index is the caller's to keep.
    static void CopyValues(Object* dst, const Object* src) {
        ForEachAttribute(src->GetClassId(), [&](const ClassAttributeStruct& entry) {
            if (Access::IsOptional(entry)) return;
            const std::uint16_t code = TypeCodeOf(entry.type);
            void* to = Access::Address(dst, entry);
            const void* from = Access::Address(src, entry);
            if (Access::IsReferenceCode(code)) {
                if (Access::IsVariable(entry)) *static_cast<RefVla*>(to) = *static_cast<const RefVla*>(from);
                else *static_cast<Ref*>(to) = *static_cast<const Ref*>(from);
                return;
            }
            Access::WithPlainType(code, [&](auto type) {
                using T = typename decltype(type)::type;
                if (CountOf(entry.type) == COUNT_VARIABLE) {
                    if constexpr (!std::is_same_v<T, bool>)
                        *static_cast<std::vector<T>*>(to) = *static_cast<const std::vector<T>*>(from);
                } else {
                    auto source = Access::Elements<T>(src, entry);
                    std::copy(source.begin(), source.end(), Access::Elements<T>(dst, entry).begin());
                }
            });
        });
        dst->m_optional = src->m_optional;
    }

    ObjectPtr Snapshot(const Object* object) {
        ObjectPtr copy = Construct(object->GetClassId());
        CopyValues(copy.get(), object);
        copy->m_omFlags = object->m_omFlags;
        return copy;
    }

    // Loading: objects come in without undo records and with their references written raw.
    Tag AdoptLoaded(ObjectPtr object, Tag part) {
        const Tag tag = static_cast<Tag>(objects.size());
        object->m_tag = tag;
        object->m_part = part;
        objects.push_back(std::move(object));
        return tag;
    }
    static void LoadOptional(Object* object, std::uint32_t number, Tag target) {
        object->m_optional.push_back({number, {target}});
    }
    static std::vector<Tag>& LoadTags(RefVla& member) { return member.m_tags; }
    static void LoadTag(Ref& member, Tag target) { member.m_tag = target; }

    Object* Find(Tag tag) const {
        return tag < objects.size() ? objects[tag].get() : nullptr;
    }

    void Record(UndoRecord record) {
        if (Recording()) undo.push_back(std::move(record));
    }

    // One snapshot serves the user's mark and the rollback scope: it is taken at the first
    // change since whichever of them is later.
    void Log(Object* object) {
        if (!object || (object->m_omFlags & OM_FLAG_NOT_LOGGED) || !Recording()) return;
        if (!Remember(object->m_tag)) return;
        Record({UndoRecord::Modified, object->m_tag, Snapshot(object)});
    }
    bool Remember(Tag tag) {
        bool fresh = false;
        if (!marks.empty() && loggedSinceMark.insert(tag).second) {
            fresh = true;
            if (scopeDepth > 0) markLoggedInScope.push_back(tag);
        }
        if (scopeDepth > 0 && loggedSinceScope.insert(tag).second) fresh = true;
        return fresh;
    }

    Object* Create(ClassId cls) {
        ObjectPtr object = Construct(cls);
        ApplyDefaults(object.get());
        const Tag tag = static_cast<Tag>(objects.size());
        object->m_tag = tag;
        object->m_part = creationPart;
        Object* raw = object.get();
        objects.push_back(std::move(object));
        if (Recording()) Remember(tag);
        Record({UndoRecord::Created, tag, nullptr});
        return raw;
    }

    // Removes what still refers to a deleted target after the referrer had its say.
    void DropReferences(Object* referrer, Tag target) {
        Log(referrer);
        ForEachAttribute(referrer->GetClassId(), [&](const ClassAttributeStruct& entry) {
            const std::uint16_t code = TypeCodeOf(entry.type);
            if (!Access::IsReferenceCode(code)) return;
            if (Access::IsOptional(entry)) {
                std::erase_if(referrer->m_optional, [&](const Object::Optional& optional) {
                    return optional.number == entry.number && optional.tags == std::vector<Tag>{target};
                });
                return;
            }
            if (Access::IsVariable(entry)) {
                auto& tags = static_cast<RefVla*>(Access::Address(referrer, entry))->m_tags;
                std::erase(tags, target);
            } else if (auto* ref = static_cast<Ref*>(Access::Address(referrer, entry)); ref->m_tag == target) {
                ref->m_tag = NULL_TAG;
            }
        });
        auto found = referrers.find(target);
        if (found != referrers.end()) {
            std::erase(found->second, referrer->m_tag);
            if (found->second.empty()) referrers.erase(found);
        }
    }

    void Delete(Tag tag) {
        Object* object = Find(tag);
        if (!object) ThrowDeletedTagError(tag, "object");
        object->destroy();
        if (!Find(tag)) return;  // its own destroy deleted it
        std::vector<Tag> holders;
        if (auto found = referrers.find(tag); found != referrers.end()) holders = found->second;
        std::sort(holders.begin(), holders.end());
        holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
        for (Tag holderTag : holders) {
            Object* holder = Find(holderTag);
            if (!holder || holderTag == tag) continue;
            for (const AttributeId& attribute : OM_ask_referring_attributes(holderTag, tag)) {
                const int action = holder->on_reference_deleted(object, attribute);
                Host::Recorded().referenceDeletions.push_back({holderTag, tag, attribute.Number(), action});
            }
            if (Find(holderTag)) DropReferences(holder, tag);
        }
        if (!Find(tag)) return;
        Unindex(object);
        const bool wasRoot = roots.erase(tag) > 0;
        ObjectPtr owned = std::move(objects[tag]);
        loggedSinceMark.erase(tag);
        Record({UndoRecord::Deleted, tag, std::move(owned), wasRoot});
    }

    void Restore(UndoRecord& record) {
        switch (record.kind) {
            case UndoRecord::Created:
                if (Object* created = Find(record.tag)) {
                    Unindex(created);
                    roots.erase(record.tag);
                    objects[record.tag].reset();
                }
                break;
            case UndoRecord::Deleted:
                objects[record.tag] = std::move(record.object);
                Index(objects[record.tag].get());
                if (record.wasRoot) roots.insert(record.tag);
                break;
            case UndoRecord::Modified:
                if (Object* live = Find(record.tag)) {
                    Unindex(live);
                    CopyValues(live, record.object.get());
                    Index(live);
                }
                break;
        }
    }

    bool Recording() const { return !marks.empty() || scopeDepth > 0; }

    // A scope inside another adds nothing: the outermost one takes everything back.
    void BeginScope() {
        if (scopeDepth++ > 0) return;
        scopeStart = undo.size();
    }
    void CommitScope() {
        if (scopeDepth == 0 || --scopeDepth > 0) return;
        loggedSinceScope.clear();
        markLoggedInScope.clear();
        // With no mark to undo to, the scope's records have done their work.
        if (marks.empty()) undo.resize(std::min(scopeStart, undo.size()));
    }
    void RollbackScope() {
        if (scopeDepth == 0 || --scopeDepth > 0) return;
        while (undo.size() > scopeStart) {
            Restore(undo.back());
            undo.pop_back();
        }
        for (Tag tag : markLoggedInScope) loggedSinceMark.erase(tag);
        loggedSinceScope.clear();
        markLoggedInScope.clear();
    }

    void UndoTo(int mark) {
        if (mark < 0 || static_cast<std::size_t>(mark) >= marks.size())
            GM_RAISE(Error::OM_ERR_INDEX_OUT_OF_RANGE, "no undo mark %d", mark);
        const std::size_t start = marks[static_cast<std::size_t>(mark)];
        while (undo.size() > start) {
            Restore(undo.back());
            undo.pop_back();
        }
        marks.resize(static_cast<std::size_t>(mark) + 1);
        loggedSinceMark.clear();
    }

    void Reset() {
        undo.clear();
        marks.clear();
        scopeDepth = 0;
        loggedSinceScope.clear();
        markLoggedInScope.clear();
        loggedSinceMark.clear();
        referrers.clear();
        roots.clear();
        // Objects may refer to each other in their destructors' eyes; drop them from the top.
        while (objects.size() > 1) objects.pop_back();
        creationPart = NULL_TAG;
    }

    // Reference writes --------------------------------------------------------------------------
    void SetRef(Object* object, Ref& member, Tag target) {
        Log(object);
        RemoveReferrer(member.m_tag, object->m_tag);
        member.m_tag = target;
        AddReferrer(target, object->m_tag);
    }
    void SetVlaElement(Object* object, RefVla& member, int index, Tag target) {
        Store::CheckIndexForSet(index, member.m_tags.size());
        Log(object);
        const auto at = static_cast<std::size_t>(index);
        if (at == member.m_tags.size()) {
            member.m_tags.push_back(target);
        } else {
            RemoveReferrer(member.m_tags[at], object->m_tag);
            member.m_tags[at] = target;
        }
        AddReferrer(target, object->m_tag);
    }
    void Insert(Object* object, RefVla& member, int position, Tag target) {
        if (position < 0 || static_cast<std::size_t>(position) > member.m_tags.size())
            ThrowIndexOutOfRange(position, 0, static_cast<int>(member.m_tags.size()));
        Log(object);
        member.m_tags.insert(member.m_tags.begin() + position, target);
        AddReferrer(target, object->m_tag);
    }
    void Erase(Object* object, RefVla& member, int position) {
        if (position < 0 || static_cast<std::size_t>(position) >= member.m_tags.size())
            VariableObject::ThrowIndexOutOfRange(position);
        Log(object);
        RemoveReferrer(member.m_tags[static_cast<std::size_t>(position)], object->m_tag);
        member.m_tags.erase(member.m_tags.begin() + position);
    }
    void Length(Object* object, RefVla& member, int length) {
        if (length < 0) OM::ThrowIndexOutOfRange(length, 0, -1);
        Log(object);
        for (std::size_t i = static_cast<std::size_t>(length); i < member.m_tags.size(); ++i)
            RemoveReferrer(member.m_tags[i], object->m_tag);
        member.m_tags.resize(static_cast<std::size_t>(length), NULL_TAG);
    }
    void Assign(Object* object, RefVla& member, std::vector<Tag> targets) {
        Log(object);
        for (Tag tag : member.m_tags) RemoveReferrer(tag, object->m_tag);
        member.m_tags = std::move(targets);
        for (Tag tag : member.m_tags) AddReferrer(tag, object->m_tag);
    }
    void SetOptional(Object* object, std::uint32_t number, Tag target) {
        Log(object);
        RemoveOptionalEntry(object, number);
        object->m_optional.push_back({number, {target}});
        AddReferrer(target, object->m_tag);
    }
    void RemoveOptional(Object* object, std::uint32_t number) {
        Log(object);
        RemoveOptionalEntry(object, number);
    }
    void RemoveOptionalEntry(Object* object, std::uint32_t number) {
        auto& list = object->m_optional;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->number != number) continue;
            for (Tag tag : it->tags) RemoveReferrer(tag, object->m_tag);
            list.erase(it);
            return;
        }
    }
    static const Object::Optional* FindOptional(const Object* object, std::uint32_t number) {
        for (const auto& optional : object->m_optional)
            if (optional.number == number) return &optional;
        return nullptr;
    }
};

}  // namespace Orvik::OM
