// The names of parametric texts: what a name finds in a part (a default name, a given name, a
// text renamed, deleted and brought back, another part's), and that the names kept for it do
// not grow with the texts made and deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/part.hpp"
#include "orlith/annotation.hpp"
#include "orlith/pmtext_resolve.hpp"
#include "zentrak/om.hpp"

using namespace Orvik;

namespace {

class PmtextNamesTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        partA = PART_create_part("names_a", PART_UNITS_MM);
        partB = PART_create_part("names_b", PART_UNITS_MM);
        CONTEXT_set_work_part(partA);
    }
    static PMTEXT* Make(Tag part) {
        CONTEXT_set_work_part(part);
        const TEXT_owned_t text(TEXT_create("text"));
        return PMTEXTFactory::object(part, text.get(), 1);
    }
    static std::string DefaultName(Tag tag) { return "PMTEXT_" + std::to_string(tag); }

    struct Case {
        const PMTEXT* asker;
        std::string name;
        Tag expected;
    };
    static void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.asker->GetNamedObject(c.name), c.expected);
            EXPECT_EQ(c.asker->GetNamedObjectFromPartSearch(c.name), c.expected);
        }
    }

    Tag partA = NULL_TAG;
    Tag partB = NULL_TAG;
};

TEST_F(PmtextNamesTest, NamesFindTheTextLastGivenThemWhileItCarriesThem) {
    PMTEXT* plain = Make(partA);
    PMTEXT* labelled = Make(partA);
    PMTEXT* claimant = Make(partA);
    PMTEXT* renamed = Make(partA);
    PMTEXT* first = Make(partA);
    PMTEXT* second = Make(partA);
    PMTEXT* held = Make(partA);
    PMTEXT* other = Make(partB);
    PMTEXT* otherLabelled = Make(partB);
    const Tag gone = Make(partA)->GetTag();

    labelled->ReplaceName("LABEL");
    otherLabelled->ReplaceName("LABEL");
    renamed->ReplaceName("OLD");
    renamed->ReplaceName("NEW");
    first->ReplaceName("TWICE");
    second->ReplaceName("TWICE");
    second->ReplaceName("ONCE");  // the name stays with the one that gave it up: none
    held->ReplaceName("HELD");
    static_cast<PMTEXT*>(TAG_ask_pointer_of_tag(gone))->ReplaceName("GONE");
    OM_delete_object(gone);
    claimant->ReplaceName(DefaultName(plain->GetTag()));

    const std::string plainName = DefaultName(plain->GetTag());
    const std::vector<Case> named = {
        {plain, "", partA},
        {other, "", partB},
        {plain, plainName, claimant->GetTag()},
        {plain, DefaultName(claimant->GetTag()), NULL_TAG},
        {plain, DefaultName(first->GetTag()), NULL_TAG},
        {plain, DefaultName(held->GetTag()), NULL_TAG},
        {plain, DefaultName(gone), NULL_TAG},
        {plain, "LABEL", labelled->GetTag()},
        {other, "LABEL", otherLabelled->GetTag()},
        {plain, "NEW", renamed->GetTag()},
        {plain, "OLD", NULL_TAG},
        {plain, "TWICE", NULL_TAG},
        {plain, "ONCE", second->GetTag()},
        {plain, "HELD", held->GetTag()},
        {plain, "GONE", NULL_TAG},
        {plain, DefaultName(other->GetTag()), NULL_TAG},
        {other, DefaultName(other->GetTag()), other->GetTag()},
        {other, "HELD", NULL_TAG},
        {plain, "PMTEXT_0" + std::to_string(held->GetTag()), NULL_TAG},
        {plain, "PMTEXT_+" + std::to_string(held->GetTag()), NULL_TAG},
        {plain, "PMTEXT_", NULL_TAG},
        {plain, "PMTEXT_99999999999", NULL_TAG},
        {plain, "pmtext_" + std::to_string(held->GetTag()), NULL_TAG},
    };
    Check(named);

    // Deleted under a mark: found again once the deletion is undone.
    const int mark = OM::OM_UNDO_set_mark();
    const Tag heldTag = held->GetTag();
    const Tag otherTag = other->GetTag();
    OM_delete_object(heldTag);
    OM_delete_object(otherTag);
    Check({{plain, "HELD", NULL_TAG}, {otherLabelled, DefaultName(otherTag), NULL_TAG}});
    OM::OM_UNDO_undo_to_mark(mark);
    Check({{plain, "HELD", heldTag}, {otherLabelled, DefaultName(otherTag), otherTag}});

    // A claim on another's default name stands after its claimant gave it up, until the
    // text takes its name back.
    claimant->ReplaceName("CLAIMANT");
    Check({{plain, plainName, NULL_TAG}, {plain, "CLAIMANT", claimant->GetTag()}});
    plain->ReplaceName(plainName);
    Check({{plain, plainName, plain->GetTag()}});
    // Giving a text its own default name again finds it again, whoever claimed it between.
    renamed->ReplaceName(DefaultName(renamed->GetTag()));
    Check({{plain, DefaultName(renamed->GetTag()), renamed->GetTag()}, {plain, "NEW", NULL_TAG}});
}

TEST_F(PmtextNamesTest, NamesKeptDoNotGrowWithTextsMadeAndDeleted) {
    PMTEXT* kept = Make(partA);
    kept->ReplaceName("KEPT");
    // What stays: the given name and the claim on the kept text's default name.
    const auto cycles = [&](const auto& cycle) {
        std::size_t afterFirst = 0;
        for (int k = 0; k < 200; ++k) {
            SCOPED_TRACE(k);
            cycle();
            if (k == 0) afterFirst = PMTEXT_ask_kept_names();
            EXPECT_EQ(PMTEXT_ask_kept_names(), afterFirst);
        }
        EXPECT_EQ(afterFirst, 2u);
    };
    // Without a mark a deleted text is destroyed at once.
    cycles([&] {
        PMTEXT* plain = Make(partA);
        PMTEXT* named = Make(partB);
        named->ReplaceName("CYCLE");
        PMTEXT* claimant = Make(partA);
        claimant->ReplaceName(DefaultName(kept->GetTag()));
        claimant->ReplaceName(DefaultName(plain->GetTag()));
        OM_delete_object(plain->GetTag());
        OM_delete_object(named->GetTag());
        OM_delete_object(claimant->GetTag());
    });
    // Undoing a creation destroys the text (a deletion under the mark keeps it for the undo).
    const int mark = OM::OM_UNDO_set_mark();
    cycles([&] {
        Make(partA)->ReplaceName("UNDONE");
        Make(partA)->ReplaceName(DefaultName(kept->GetTag()));
        OM::OM_UNDO_undo_to_mark(mark);
    });
    EXPECT_EQ(kept->GetNamedObject("KEPT"), kept->GetTag());
    EXPECT_EQ(kept->GetNamedObject("CYCLE"), NULL_TAG);
    EXPECT_EQ(kept->GetNamedObject("UNDONE"), NULL_TAG);
}

}  // namespace
