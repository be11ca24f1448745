// The object manager's generic work, seen through the table classes' generated bindings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host_fixture.hpp"
#include "hostrel/record.hpp"
#include "table/no/ind/tabnot.hpp"
#include "table/no/ind/tabnot_cell.hpp"
#include "table/no/ind/tabnot_col.hpp"
#include "table/no/ind/tabnot_row.hpp"
#include "table/no/ind/tabnot_section.hpp"
#include "zentrak/fault.hpp"
#include "zentrak/om_attribute.hpp"
#include "zentrak/text.hpp"

using namespace Orvik;

namespace {

template <class T>
T* Make() {
    return T::TaggedObjectFromTag(OM_create_object(T::ThisClassId));
}

int CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error::Exception& error) {
        return error.askCode();
    }
    return 0;
}

}  // namespace

class ObjectManagerTest : public HostTest {};

TEST_F(ObjectManagerTest, UndoRestoresValuesCreationsAndDeletions) {
    auto* table = Make<TABNOT>();
    auto* row = Make<TABNOT_row>();
    auto* kept = Make<TABNOT_section>();
    const Tag tableTag = table->GetTag(), rowTag = row->GetTag(), keptTag = kept->GetTag();
    table->insert_rows(0, rowTag);
    table->store_max_height(5.0f);
    table->SetContinuationNoteString(UString("vorher"));
    table->SetContext(keptTag);

    const int mark = OM::OM_UNDO_set_mark();
    table->store_max_height(9.0f);
    table->SetContinuationNoteString(UString("nachher"));
    table->RemoveContext();
    auto* added = Make<TABNOT_row>();
    const Tag addedTag = added->GetTag();
    table->insert_rows(1, addedTag);
    OM_delete_object(rowTag);
    EXPECT_EQ(TAG_ask_pointer_of_tag(rowTag), nullptr);
    EXPECT_EQ(table->att_rows().ToVector(), std::vector<Tag>{addedTag})
        << "deletion drops the reference";

    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(TAG_ask_pointer_of_tag(addedTag), nullptr);
    ASSERT_NE(TAG_ask_pointer_of_tag(rowTag), nullptr);
    EXPECT_EQ(table->att_max_height(), 5.0f);
    EXPECT_EQ(table->GetContinuationNoteString(), UString("vorher"));
    EXPECT_EQ(table->GetContext(), keptTag);
    EXPECT_EQ(table->att_rows().ToVector(), std::vector<Tag>{rowTag});
    EXPECT_EQ(OM::OM_ask_referrers(rowTag), std::vector<Tag>{tableTag}) << "reverse index restored";
    EXPECT_EQ(OM::OM_ask_referrers(keptTag), std::vector<Tag>{tableTag});
    EXPECT_TRUE(OM::OM_ask_referrers(addedTag).empty());
}

// A second mark takes its own snapshot: undo to it keeps what came between the two marks.
TEST_F(ObjectManagerTest, UndoToALaterMarkKeepsTheChangesBeforeIt) {
    auto* row = Make<TABNOT_row>();
    row->store_height(1.0f);
    const int first = OM::OM_UNDO_set_mark();
    row->store_height(2.0f);
    const int second = OM::OM_UNDO_set_mark();
    row->store_height(3.0f);
    OM::OM_UNDO_undo_to_mark(second);
    EXPECT_EQ(row->att_height(), 2.0f);
    OM::OM_UNDO_undo_to_mark(first);
    EXPECT_EQ(row->att_height(), 1.0f);
}

TEST_F(ObjectManagerTest, CopiedAttributesAreTakenBackByUndoAndByARaisingScope) {
    const struct {
        const char* what;
        void (*copyAndTakeBack)(OM::Object* to, const OM::Object* from);
    } cases[] = {
        {"undo",
         [](OM::Object* to, const OM::Object* from) {
             const int mark = OM::OM_UNDO_set_mark();
             OM::OM_copy_attributes(to, from);
             OM::OM_UNDO_undo_to_mark(mark);
         }},
        {"rollback scope",
         [](OM::Object* to, const OM::Object* from) {
             try {
                 OM::RollbackScope scope;
                 OM::OM_copy_attributes(to, from);
                 throw std::runtime_error("refused");
             } catch (const std::runtime_error&) {
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* from = Make<TABNOT_row>();
        auto* to = Make<TABNOT_row>();
        auto* cell = Make<TABNOT_cell>();
        from->store_height(7.0f);
        from->insert_items(0, cell->GetTag());
        to->store_height(1.0f);
        c.copyAndTakeBack(to, from);
        EXPECT_EQ(to->att_height(), 1.0f);
        EXPECT_TRUE(to->att_items().empty());
        EXPECT_EQ(OM::OM_ask_referrers(cell->GetTag()), std::vector<Tag>{from->GetTag()});
    }
}

TEST_F(ObjectManagerTest, ObjectsMarkedNotLoggedAreStoredButNotLogged) {
    auto* row = Make<TABNOT_row>();
    row->SetOmFlags(OM::OM_FLAG_NOT_LOGGED);
    const int mark = OM::OM_UNDO_set_mark();
    row->store_height(2.0f);
    EXPECT_EQ(OM::OM_UNDO_ask_nm_records(), 0u);
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(row->att_height(), 2.0f);
}

TEST_F(ObjectManagerTest, TaggedObjectFromTagChecksAtEveryLevel) {
    auto* col = Make<TABNOT_col>();
    const Tag colTag = col->GetTag();
    auto* gone = Make<TABNOT_row>();
    const Tag goneTag = gone->GetTag();
    OM_delete_object(goneTag);
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        MACH__checking_level = level;
        EXPECT_EQ(TABNOT_row::TaggedObjectFromTag(NULL_TAG), nullptr);
        EXPECT_EQ(CodeOf([&] { TABNOT_row::TaggedObjectFromTag(goneTag); }),
                  Error::OM_ERR_DELETED_TAG);
        EXPECT_EQ(CodeOf([&] { TABNOT_row::TaggedObjectFromTag(colTag); }),
                  Error::OM_ERR_BAD_OBJECT);
        EXPECT_EQ(TABNOT_array::TaggedObjectFromTag(colTag), col) << "a base class accepts";
    }
}

TEST_F(ObjectManagerTest, DeletionTellsEveryReferrerWithTheAttribute) {
    auto* table = Make<TABNOT>();
    auto* row = Make<TABNOT_row>();
    auto* col = Make<TABNOT_col>();
    auto* cell = Make<TABNOT_cell>();
    table->insert_rows(0, row->GetTag());
    row->insert_items(0, cell->GetTag());
    col->insert_items(0, cell->GetTag());
    const Tag cellTag = cell->GetTag();
    EXPECT_EQ(OM::OM_ask_first_referrer_of_class(cellTag, TABNOT_colClassId), col->GetTag());
    OM_delete_object(cellTag);
    const auto& seen = Host::Recorded().referenceDeletions;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].referrer, row->GetTag());
    EXPECT_EQ(seen[1].referrer, col->GetTag());
    for (const auto& deletion : seen) {
        EXPECT_EQ(deletion.deleted, cellTag);
        EXPECT_EQ(deletion.attribute, TABNOT_array::itemsAttId.Number());
    }
    EXPECT_TRUE(row->att_items().empty());
    EXPECT_TRUE(OM::OM_ask_referrers(cellTag).empty());
}

TEST_F(ObjectManagerTest, TagsAreNeverReused) {
    const Tag first = Make<TABNOT_row>()->GetTag();
    OM_delete_object(first);
    const Tag second = Make<TABNOT_row>()->GetTag();
    EXPECT_GT(second, first);
    EXPECT_EQ(CodeOf([&] { OM_delete_object(first); }), Error::OM_ERR_DELETED_TAG);
}

// Tags are never reused, so the tables by tag must give back the room of tags gone for good: a
// session that keeps making and deleting objects (every split makes its shadow rows anew) would
// otherwise grow by every tag it ever made. What is gone for good reads as never made; what an
// undo can still bring back keeps its entries.
TEST_F(ObjectManagerTest, TablesByTagKeepRoomForWhatIsLiveOrUndoableNotForEveryTagMade) {
    auto* table = Make<TABNOT>();
    auto* row = Make<TABNOT_row>();
    const Tag tableTag = table->GetTag(), rowTag = row->GetTag();
    table->insert_rows(0, rowTag);
    // The record service's display records are a table by tag too, given back with the store's.
    rmwdsp(rowTag, 5, 1);
    const auto churn = [&](int times) {
        Tag first = NULL_TAG;
        for (int i = 0; i < times; ++i) {
            auto* added = Make<TABNOT_row>();
            if (!first) first = added->GetTag();
            table->insert_rows(0, added->GetTag());
            rmwdsp(added->GetTag(), 5, 0);
            OM_delete_object(added->GetTag());
        }
        return first;
    };
    const Tag gone = churn(30000);
    // Inside a rollback scope nothing is given back until the scope is done with its records.
    {
        const OM::RollbackScope scope;
        churn(10000);
    }
    const Tag last = Make<TABNOT_row>()->GetTag();
    EXPECT_LT(OM::OM_ask_nm_tag_entries_held(), (last - tableTag) / 4);
    EXPECT_LT(RM_ask_nm_display_records_held(), (last - tableTag) / 4);
    EXPECT_EQ(RM_ask_display_record(rowTag).flag, 1);
    EXPECT_EQ(RM_ask_display_record(gone + 20000).mode, 0);

    EXPECT_EQ(table->ask_nm_rows(), 1);
    EXPECT_EQ(OM::OM_ask_referrers(rowTag), std::vector<Tag>{tableTag});
    EXPECT_EQ(OM::OM_ask_class_of_tag(rowTag), TABNOT_rowClassId);
    EXPECT_EQ(TAG_ask_pointer_of_tag(gone), nullptr);
    EXPECT_EQ(OM::OM_ask_class_of_tag(gone), 0);
    EXPECT_TRUE(OM::OM_ask_referrers(gone).empty());
    OM::OM_prefetch_object(gone);
    // Asking after tags gone for good, one in each page given back, makes no page anew.
    const std::size_t held = OM::OM_ask_nm_tag_entries_held();
    for (Tag asked = gone; asked < last; asked += 4096)
        EXPECT_TRUE(OM::OM_ask_referrer_entries(asked).empty());
    EXPECT_EQ(OM::OM_ask_nm_tag_entries_held(), held);
    EXPECT_EQ(CodeOf([&] { OM_delete_object(gone); }), Error::OM_ERR_DELETED_TAG);
    std::vector<Tag> rows;
    for (const OM::Object* object : OM::OM_ask_objects_of_class(TABNOT_rowClassId, NULL_TAG))
        rows.push_back(object->GetTag());
    EXPECT_EQ(rows, (std::vector<Tag>{rowTag, last}));

    // Under a mark the deleted row comes back whole, however many tags were made meanwhile.
    const int mark = OM::OM_UNDO_set_mark();
    OM_delete_object(rowTag);
    churn(10000);
    OM::OM_UNDO_undo_to_mark(mark);
    ASSERT_NE(TAG_ask_pointer_of_tag(rowTag), nullptr);
    EXPECT_EQ(table->ask_ith_row(0)->GetTag(), rowTag);
    EXPECT_EQ(OM::OM_ask_referrers(rowTag), std::vector<Tag>{tableTag});
    EXPECT_EQ(RM_ask_display_record(rowTag).flag, 1);
}

// A pass asks for objects ahead of visiting them, past its end and over objects deleted since.
TEST_F(ObjectManagerTest, PrefetchingAnyTagChangesNothing) {
    TABNOT_row* row = Make<TABNOT_row>();
    row->store_height(2.5);
    const Tag gone = Make<TABNOT_cell>()->GetTag();
    OM_delete_object(gone);
    for (const Tag tag : {NULL_TAG, gone, row->GetTag(), Tag{0xFFFFFFF0u}})
        OM::OM_prefetch_object(tag);
    EXPECT_EQ(row->att_height(), 2.5f);
    EXPECT_EQ(TAG_ask_pointer_of_tag(gone), nullptr);
}

// The live addresses are one open-addressing table whose removals move later entries back: every
// object must still answer live after many removals around it, and a deleted one never.
TEST_F(ObjectManagerTest, LiveAddressesAnswerThroughGrowthAndRemovalsInAnyOrder) {
    std::vector<std::pair<Tag, const void*>> objects;
    for (int i = 0; i < 3000; ++i) {
        OM::Object* object = i % 3 ? static_cast<OM::Object*>(Make<TABNOT_cell>())
                                   : static_cast<OM::Object*>(Make<TABNOT_row>());
        objects.emplace_back(object->GetTag(), static_cast<const void*>(object));
    }
    std::vector<bool> gone(objects.size(), false);
    std::uint32_t state = 12345;
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            state = state * 1103515245u + 12345u;
            if (gone[i] || (state >> 16) % 3 != 0) continue;
            OM_delete_object(objects[i].first);
            gone[i] = true;
        }
        for (std::size_t i = 0; i < objects.size(); ++i)
            ASSERT_EQ(OM_is_live_object(objects[i].second), !gone[i]) << "object " << i;
    }
    EXPECT_FALSE(OM_is_live_object(nullptr));
}

TEST_F(ObjectManagerTest, VariableArraysRefuseIndicesOutsideTheirLength) {
    auto* cell = Make<TABNOT_cell>();
    cell->store_fit_methods(0, 3);  // at the length: grows by one
    EXPECT_EQ(cell->att_fit_methods().size(), 1u);
    EXPECT_EQ(CodeOf([&] { cell->store_fit_methods(2, 3); }), Error::OM_ERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(CodeOf([&] { cell->store_fit_methods(-1, 3); }), Error::OM_ERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(CodeOf([&] { cell->att_fit_methods(1); }), Error::OM_ERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(CodeOf([&] { OM_vset_array_length(cell, TABNOT_cell::fit_methodsAttId, -1); }),
              Error::OM_ERR_INDEX_OUT_OF_RANGE);
    OM_vset_array_length(cell, TABNOT_cell::fit_methodsAttId, 4);
    EXPECT_EQ(cell->att_fit_methods().size(), 4u);
    auto* section = Make<TABNOT_section>();
    section->SetNumberOfCornerPoints(2);
    EXPECT_EQ(section->GetNumberOfCornerPoints(), 2);
    EXPECT_EQ(CodeOf([&] { section->SetNthCornerPoint(-1, 5); }), Error::OM_ERR_INDEX_OUT_OF_RANGE);
}

// ---------------------------------------------------------------------------------------------
// Undo at the grain of what changed

TEST_F(ObjectManagerTest, StoringTheValueHeldRecordsNothing) {
    auto* table = Make<TABNOT>();
    auto* row = Make<TABNOT_row>();
    table->store_max_height(5.0f);
    table->insert_rows(0, row->GetTag());
    table->SetContinuationNoteString(UString("note"));
    OM::OM_UNDO_set_mark();
    const std::size_t records = OM::OM_UNDO_ask_nm_records();
    table->store_max_height(5.0f);
    table->store_rows(0, row->GetTag());
    table->assign_rows({row->GetTag()});
    table->set_length_rows(1);
    table->SetContinuationNoteString(UString("note"));
    EXPECT_EQ(OM::OM_UNDO_ask_nm_records(), records);
    EXPECT_EQ(OM::OM_ask_referrers(row->GetTag()), std::vector<Tag>{table->GetTag()});
}

// Most texts of a generated class are held as one pointer, null when empty: stores, undo (of
// the attribute and of a whole-object record), the generic text access and copies see strings.
TEST_F(ObjectManagerTest, TextsHeldCompactlyStoreUndoAndCopyAsStrings) {
    const std::string longText = "a text longer than any string holds in place";
    const struct {
        std::string before, after;
    } cases[] = {{"", "x"},           {"x", ""},        {"short", longText},
                 {longText, "short"}, {"same", "same"}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before + " -> " + c.after);
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(way);
            auto* cell = Make<TABNOT_cell>();
            cell->store_prefix(c.before);
            const int mark = OM::OM_UNDO_set_mark();
            const std::size_t records = OM::OM_UNDO_ask_nm_records();
            if (way == 2) OM::OM__log(cell);  // the whole object's record first
            for (int twice = 0; twice < 2; ++twice) {
                if (way == 1) {
                    TEXT_s* text = TEXT_create(c.after.c_str());
                    OM_set_text(cell->GetTag(), TABNOT_cell::prefixAttId, text);
                    TEXT_free(text);
                } else {
                    cell->store_prefix(c.after);
                }
            }
            EXPECT_EQ(cell->att_prefix(), c.after);
            if (way < 2) {
                EXPECT_EQ(OM::OM_UNDO_ask_nm_records() - records, c.before == c.after ? 0u : 1u);
            }
            TEXT_s* asked = OM_ask_text(cell->GetTag(), TABNOT_cell::prefixAttId);
            EXPECT_EQ(TEXT_ask_utf8(asked), c.after);
            TEXT_free(asked);
            auto* copy = TABNOT_cell::TaggedObjectFromTag(OM_copy_object(cell->GetTag()));
            EXPECT_EQ(copy->att_prefix(), c.after);
            OM::OM_UNDO_undo_to_mark(mark);
            EXPECT_EQ(cell->att_prefix(), c.before);
        }
    }
}

TEST_F(ObjectManagerTest, NegativeZeroOverZeroIsAChange) {
    // Part files write the sign of a zero, so undo must bring back the one that was there.
    auto* row = Make<TABNOT_row>();
    row->store_height(0.0f);
    const int mark = OM::OM_UNDO_set_mark();
    row->store_height(-0.0f);
    EXPECT_TRUE(std::signbit(row->att_height()));
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_FALSE(std::signbit(row->att_height()));
}

TEST_F(ObjectManagerTest, RepeatedChangesOfOneAttributeKeepOneRecordAndUndoToTheFirstValue) {
    auto* table = Make<TABNOT>();
    table->store_max_height(1.0f);
    const int mark = OM::OM_UNDO_set_mark();
    const std::size_t records = OM::OM_UNDO_ask_nm_records();
    for (float height = 2.0f; height < 50.0f; height += 1.0f) table->store_max_height(height);
    table->store_border_width(3.0f);
    EXPECT_EQ(OM::OM_UNDO_ask_nm_records() - records, 2u) << "one per attribute changed";
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(table->att_max_height(), 1.0f);
    EXPECT_EQ(table->att_border_width(), 0.0f);
}

TEST_F(ObjectManagerTest, ElementChangesOfReferenceArraysUndoWithTheReverseIndex) {
    auto* table = Make<TABNOT>();
    std::vector<Tag> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(Make<TABNOT_row>()->GetTag());
    table->assign_rows({rows[0], rows[1]});
    const int mark = OM::OM_UNDO_set_mark();
    table->insert_rows(1, rows[2]);  // 0 2 1
    table->erase_rows(0);            // 2 1
    table->store_rows(1, rows[3]);   // 2 3
    table->store_rows(2, rows[0]);   // 2 3 0 (appended)
    table->set_length_rows(2);       // 2 3
    table->assign_rows({rows[1]});   // 1
    EXPECT_EQ(table->att_rows().ToVector(), std::vector<Tag>{rows[1]});
    EXPECT_TRUE(OM::OM_ask_referrers(rows[0]).empty());
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(table->att_rows().ToVector(), (std::vector<Tag>{rows[0], rows[1]}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(OM::OM_ask_referrers(rows[i]).size(), i < 2 ? 1u : 0u) << "row " << i;
}

TEST_F(ObjectManagerTest, RollbackScopeTakesBackAttributeChangesOnlyOnAnException) {
    auto* cell = Make<TABNOT_cell>();
    auto* row = Make<TABNOT_row>();
    cell->store_fit_methods(0, 1);
    const auto change = [&](bool fail) {
        OM::RollbackScope scope;
        cell->store_fit_methods(0, 5);
        cell->store_fit_methods(1, 6);
        cell->store_eval_string("=1+2");
        row->insert_items(0, cell->GetTag());
        if (fail) throw std::runtime_error("refused");
    };
    EXPECT_THROW(change(true), std::runtime_error);
    EXPECT_EQ(cell->att_fit_methods(), std::vector<std::uint8_t>{1});
    EXPECT_EQ(cell->att_eval_string(), "");
    EXPECT_TRUE(row->att_items().empty());
    EXPECT_TRUE(OM::OM_ask_referrers(cell->GetTag()).empty());
    EXPECT_EQ(OM::OM_UNDO_ask_nm_records(), 0u);
    change(false);
    EXPECT_EQ(cell->att_fit_methods(), (std::vector<std::uint8_t>{5, 6}));
    EXPECT_EQ(OM::OM_UNDO_ask_nm_records(), 0u) << "without a mark a kept scope leaves no records";
}

TEST_F(ObjectManagerTest, AScopedObjectGoesAtTheEndAndAFailedDeleteIsHeardUnlessAnErrorIsLeaving) {
    const auto scoped = [&](bool failDelete, bool failScope) {
        const Tag row = Make<TABNOT_row>()->GetTag();
        Host::ClearCallCounts();
        Host::InjectFault(Host::Service::ObjectDeletion, failDelete ? 1 : 0);
        std::string heard;
        try {
            const OM::DeleteAtScopeEnd held(row);
            if (failScope) throw std::runtime_error("first");
        } catch (const std::exception& error) {
            heard = error.what();
        }
        Host::InjectFault(Host::Service::ObjectDeletion, 0);
        return std::pair{heard, TAG_ask_pointer_of_tag(row) != nullptr};
    };
    EXPECT_EQ(scoped(false, false), std::pair(std::string(), false));
    EXPECT_EQ(scoped(false, true), std::pair(std::string("first"), false));
    const auto [failed, kept] = scoped(true, false);
    EXPECT_NE(failed.find("injected fault"), std::string::npos) << failed;
    EXPECT_TRUE(kept);
    EXPECT_EQ(scoped(true, true), std::pair(std::string("first"), true));
}

TEST_F(ObjectManagerTest, AMarkAfterFailedScopesTakesTheNextChangeBack) {
    auto* row = Make<TABNOT_row>();
    auto* cell = Make<TABNOT_cell>();
    row->store_height(1.0f);
    for (int k = 0; k < 3; ++k) {
        try {
            OM::RollbackScope scope;
            row->store_height(2.0f);
            row->insert_items(0, cell->GetTag());
            throw std::runtime_error("refused");
        } catch (const std::runtime_error&) {
        }
    }
    const int mark = OM::OM_UNDO_set_mark();
    row->store_height(3.0f);
    row->insert_items(0, cell->GetTag());
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(row->att_height(), 1.0f);
    EXPECT_TRUE(row->att_items().empty());
}

TEST_F(ObjectManagerTest, AChangeAfterAFailedScopeUnderAMarkIsRecordedAgain) {
    // The failed scope took its records back with it, including the first one since the mark.
    auto* table = Make<TABNOT>();
    const int mark = OM::OM_UNDO_set_mark();
    try {
        OM::RollbackScope scope;
        table->store_max_height(3.0f);
        throw std::runtime_error("refused");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(table->att_max_height(), 0.0f);
    table->store_max_height(4.0f);
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(table->att_max_height(), 0.0f);
}

// An object made after the latest mark and the open scope is freed when it is deleted, with no
// record of its own: taking back to a boundary it was made before must still bring it back.
TEST_F(ObjectManagerTest, DeletedObjectsComeBackExactlyWhenMadeBeforeTheBoundaryTakenBackTo) {
    struct Fixture {
        TABNOT* table;
        Tag kept;
        Tag cell;
    };
    const auto make = [](const Fixture& f) {
        auto* row = Make<TABNOT_row>();
        f.table->insert_rows(1, row->GetTag());
        row->insert_items(0, f.cell);
        return row->GetTag();
    };
    const auto fail = [](const std::function<void()>& inside) {
        try {
            const OM::RollbackScope scope;
            inside();
            throw std::runtime_error("refused");
        } catch (const std::runtime_error&) {
        }
    };
    const struct {
        const char* what;
        bool back;  // the deleted row stands again afterwards
        std::function<Tag(const Fixture&)> steps;
    } cases[] = {
        {"made and deleted after the mark, undone", false,
         [&](const Fixture& f) {
             const int mark = OM::OM_UNDO_set_mark();
             const Tag row = make(f);
             OM_delete_object(row);
             OM::OM_UNDO_undo_to_mark(mark);
             return row;
         }},
        {"made and deleted in a failed scope", false,
         [&](const Fixture& f) {
             Tag row = NULL_TAG;
             fail([&] { OM_delete_object(row = make(f)); });
             return row;
         }},
        {"made before the mark, deleted after it, undone", true,
         [&](const Fixture& f) {
             const Tag row = make(f);
             const int mark = OM::OM_UNDO_set_mark();
             OM_delete_object(row);
             OM::OM_UNDO_undo_to_mark(mark);
             return row;
         }},
        {"made after the mark, deleted in a later failed scope", true,
         [&](const Fixture& f) {
             OM::OM_UNDO_set_mark();
             const Tag row = make(f);
             fail([&] { OM_delete_object(row); });
             return row;
         }},
        {"made in a scope, deleted after a mark within it, undone to that mark", true,
         [&](const Fixture& f) {
             Tag row = NULL_TAG;
             const OM::RollbackScope scope;
             row = make(f);
             const int mark = OM::OM_UNDO_set_mark();
             OM_delete_object(row);
             OM::OM_UNDO_undo_to_mark(mark);
             return row;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Host::ResetSession();
        GRIDMARK_init_ztufun();
        Fixture f{Make<TABNOT>(), Make<TABNOT_row>()->GetTag(), Make<TABNOT_cell>()->GetTag()};
        f.table->insert_rows(0, f.kept);
        TABNOT_row::TaggedObjectFromTag(f.kept)->insert_items(0, f.cell);

        const Tag row = c.steps(f);
        const std::vector<Tag> rows =
            c.back ? std::vector<Tag>{f.kept, row} : std::vector<Tag>{f.kept};
        EXPECT_EQ(TAG_ask_pointer_of_tag(row) != nullptr, c.back);
        EXPECT_EQ(f.table->att_rows().ToVector(), rows);
        EXPECT_EQ(OM::OM_ask_referrers(f.cell), rows) << "the cell's referrers, in order";
        EXPECT_EQ(OM::OM_ask_referrers(row),
                  c.back ? std::vector<Tag>{f.table->GetTag()} : std::vector<Tag>{});
        if (c.back) {
            EXPECT_EQ(TABNOT_row::TaggedObjectFromTag(row)->att_items().ToVector(),
                      std::vector<Tag>{f.cell});
        }
    }
}

// A class with data of its own but no size function of its own would be built in the smaller
// storage of its nearest sized base; the object manager refuses to make it at all.
TEST(ObjectManagerConstruct, AClassWithoutItsOwnStorageIsNotMade) {
    Orvik::Host::ResetSession();
    try {
        OM_create_object(Orvik::TABNOT_arrayClassId);
        ADD_FAILURE() << "made";
    } catch (const Orvik::Error::Exception& error) {
        EXPECT_EQ(error.askCode(), Orvik::Error::OM_ERR_NO_SUCH_CLASS);
        EXPECT_STREQ(error.what(), "class Orvik::TABNOT_array cannot be created");
    }
    Orvik::Host::ResetSession();
}

TEST_F(ObjectManagerTest, FirstReferrerOfAClassFollowsEveryChangeOfTheReferrers) {
    // The answer "none of this class" comes from the referrer classes a target keeps: it must
    // follow additions, removals, deletions and undo.
    auto* cell = Make<TABNOT_cell>();
    auto* row = Make<TABNOT_row>();
    std::vector<TABNOT_col*> cols;
    for (int i = 0; i < 3; ++i) cols.push_back(Make<TABNOT_col>());
    const Tag cellTag = cell->GetTag();
    const auto firstRow = [&] {
        return OM::OM_ask_first_referrer_of_class(cellTag, TABNOT_rowClassId);
    };
    const auto firstCol = [&] {
        return OM::OM_ask_first_referrer_of_class(cellTag, TABNOT_colClassId);
    };
    const auto firstArray = [&] {
        return OM::OM_ask_first_referrer_of_class(cellTag, TABNOT_arrayClassId);
    };
    for (TABNOT_col* col : cols) col->insert_items(0, cellTag);
    EXPECT_EQ(OM::OM_ask_nm_referrer_entries_of_class(cellTag, TABNOT_colClassId), 3u);
    EXPECT_EQ(OM::OM_ask_nm_referrer_entries_of_class(cellTag, TABNOT_arrayClassId), 3u);
    EXPECT_EQ(OM::OM_ask_nm_referrer_entries_of_class(cellTag, TABNOT_rowClassId), 0u);
    EXPECT_EQ(firstRow(), NULL_TAG);
    EXPECT_EQ(firstCol(), cols[0]->GetTag());
    const int mark = OM::OM_UNDO_set_mark();
    row->insert_items(0, cellTag);
    EXPECT_EQ(firstRow(), row->GetTag());
    EXPECT_EQ(firstArray(), cols[0]->GetTag()) << "a base class takes the earliest of either";
    row->erase_items(0);
    EXPECT_EQ(firstRow(), NULL_TAG);
    row->insert_items(0, cellTag);
    OM_delete_object(row->GetTag());
    EXPECT_EQ(firstRow(), NULL_TAG) << "a deleted referrer";
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(firstRow(), NULL_TAG) << "back to before the mark";
    for (TABNOT_col* col : cols) col->erase_items(0);
    EXPECT_EQ(firstCol(), NULL_TAG);
    EXPECT_EQ(OM::OM_ask_nm_referrer_entries_of_class(cellTag, TABNOT_arrayClassId), 0u);
    EXPECT_TRUE(OM::OM_ask_referrers(cellTag).empty());
}

TEST_F(ObjectManagerTest, AskingForOneClassLeavesTheExactAnswerForAnotherItPassed) {
    // Asked for its row, a cell's walk passes its columns: what it keeps for the column class
    // must be the first column, and must follow the list's changes.
    auto* cell = Make<TABNOT_cell>();
    auto* row = Make<TABNOT_row>();
    auto* first = Make<TABNOT_col>();
    auto* second = Make<TABNOT_col>();
    const Tag cellTag = cell->GetTag();
    first->insert_items(0, cellTag);
    second->insert_items(0, cellTag);
    row->insert_items(0, cellTag);
    const auto rowThenCol = [&] {
        EXPECT_EQ(OM::OM_ask_first_referrer_of_class(cellTag, TABNOT_rowClassId), row->GetTag());
        return OM::OM_ask_first_referrer_of_class(cellTag, TABNOT_colClassId);
    };
    EXPECT_EQ(rowThenCol(), first->GetTag());
    EXPECT_EQ(OM::OM_ask_first_referrer_of_class(cellTag, TABNOT_arrayClassId), first->GetTag());
    first->erase_items(0);
    EXPECT_EQ(rowThenCol(), second->GetTag());
    OM_delete_object(second->GetTag());
    EXPECT_EQ(rowThenCol(), NULL_TAG);
}

TEST_F(ObjectManagerTest, ReferrerEntriesKeepTheirOrderWhateverTheirNumber) {
    // Short lists are kept inside the index and longer ones apart: the order and the answers
    // must not change where a list crosses from one to the other, nor back after removals.
    for (const int count : {2, 4, 5, 6, 9, 10, 41}) {
        SCOPED_TRACE(count);
        auto* cell = Make<TABNOT_cell>();
        const Tag cellTag = cell->GetTag();
        std::vector<Tag> cols;
        for (int i = 0; i < count; ++i) {
            auto* col = Make<TABNOT_col>();
            col->insert_items(0, cellTag);
            cols.push_back(col->GetTag());
        }
        const auto entries = [&] {
            const auto span = OM::OM_ask_referrer_entries(cellTag);
            return std::vector<Tag>(span.begin(), span.end());
        };
        EXPECT_EQ(entries(), cols);
        OM_delete_object(cols.back());
        cols.pop_back();
        EXPECT_EQ(entries(), cols) << "a deleted referrer leaves the others in order";
        const int mark = OM::OM_UNDO_set_mark();
        std::vector<Tag> kept;
        for (std::size_t i = 0; i < cols.size(); ++i) {
            if (i % 2 == 0)
                TABNOT_col::TaggedObjectFromTag(cols[i])->erase_items(0);
            else
                kept.push_back(cols[i]);
        }
        EXPECT_EQ(entries(), kept);
        EXPECT_EQ(OM::OM_ask_nm_referrer_entries_of_class(cellTag, TABNOT_colClassId), kept.size());
        EXPECT_EQ(OM::OM_ask_first_referrer_of_class(cellTag, TABNOT_colClassId),
                  kept.empty() ? NULL_TAG : kept.front());
        OM::OM_UNDO_undo_to_mark(mark);
        EXPECT_EQ(OM::OM_ask_referrers(cellTag), cols) << "undo puts every entry back";
    }
}

TEST_F(ObjectManagerTest, UndoPutsEveryReferrerListBackInItsOrder) {
    // Navigation answers "the first referrer of a class": after an undo or a failed scope, every
    // target's referrers must stand in the order they had, whatever was removed or added since.
    // Every list size: one that the undo record holds itself (six entries with the row), one
    // it copies, and a long one whose changes it keeps.
    using Step = std::function<void(const std::vector<TABNOT_col*>&, Tag cell)>;
    const auto erase = [](TABNOT_col* col) { col->erase_items(0); };
    const struct {
        const char* what;
        Step step;
    } cases[] = {
        {"two removed from the front",
         [&](const auto& cols, Tag) { erase(cols[0]), erase(cols[1]); }},
        {"three removed, the middle first",
         [&](const auto& cols, Tag) { erase(cols[2]), erase(cols[0]), erase(cols[4]); }},
        {"referrers deleted",
         [&](const auto& cols, Tag) {
             OM_delete_object(cols[1]->GetTag());
             OM_delete_object(cols[0]->GetTag());
         }},
        {"removed, added again and removed",
         [&](const auto& cols, Tag cell) {
             erase(cols[0]);
             erase(cols[3]);
             cols[0]->insert_items(0, cell);
             Make<TABNOT_col>()->insert_items(0, cell);
             erase(cols[1]);
             erase(cols[0]);
         }},
        {"the target deleted", [&](const auto&, Tag cell) { OM_delete_object(cell); }},
    };
    for (const int count : {5, 6, 40}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", referrers " + std::to_string(count));
            const Tag cell = Make<TABNOT_cell>()->GetTag();
            std::vector<TABNOT_col*> cols;
            for (int i = 0; i < count; ++i) {
                cols.push_back(Make<TABNOT_col>());
                cols.back()->insert_items(0, cell);
                // A row between the columns: the first of each class is not the first entry.
                if (i == 2) Make<TABNOT_row>()->insert_items(0, cell);
            }
            const auto entries = [&] {
                const auto span = OM::OM_ask_referrer_entries(cell);
                return std::vector<Tag>(span.begin(), span.end());
            };
            // Reorder before the mark, so that the order differs from the order of the tags.
            erase(cols[1]);
            cols[1]->insert_items(0, cell);
            const std::vector<Tag> before = entries();
            const Tag firstCol = OM::OM_ask_first_referrer_of_class(cell, TABNOT_colClassId);
            const Tag firstRow = OM::OM_ask_first_referrer_of_class(cell, TABNOT_rowClassId);
            ASSERT_EQ(firstCol, cols[0]->GetTag());

            const int mark = OM::OM_UNDO_set_mark();
            c.step(cols, cell);
            OM::OM_UNDO_undo_to_mark(mark);
            EXPECT_EQ(entries(), before) << "undo to the mark";
            EXPECT_EQ(OM::OM_ask_first_referrer_of_class(cell, TABNOT_colClassId), firstCol);
            EXPECT_EQ(OM::OM_ask_first_referrer_of_class(cell, TABNOT_rowClassId), firstRow);

            try {
                const OM::RollbackScope scope;
                c.step(cols, cell);
                throw std::runtime_error("fails");
            } catch (const std::runtime_error&) {
            }
            EXPECT_EQ(entries(), before) << "a failed scope under the mark";
            EXPECT_EQ(OM::OM_ask_first_referrer_of_class(cell, TABNOT_colClassId), firstCol);
        }
    }
}

// Orders too long for a record's bytes lie end to end beside the records: a failed scope on top
// of changes under the mark takes back only its own, and the undo then finds the mark's.
TEST_F(ObjectManagerTest, StackedOrdersOfSeveralListsComeBackEachFromItsOwnRecord) {
    const auto made = [&] {
        const Tag cell = Make<TABNOT_cell>()->GetTag();
        std::vector<TABNOT_col*> cols;
        for (int i = 0; i < 9; ++i) {
            cols.push_back(Make<TABNOT_col>());
            cols.back()->insert_items(0, cell);
        }
        cols[1]->erase_items(0);  // an order that is not the order of the tags
        cols[1]->insert_items(0, cell);
        return std::pair{cell, cols};
    };
    const auto entries = [](Tag cell) {
        const auto span = OM::OM_ask_referrer_entries(cell);
        return std::vector<Tag>(span.begin(), span.end());
    };
    const auto [first, firstCols] = made();
    const auto [second, secondCols] = made();
    const std::vector<Tag> firstBefore = entries(first);
    const std::vector<Tag> secondBefore = entries(second);

    const int mark = OM::OM_UNDO_set_mark();
    firstCols[4]->erase_items(0);
    const std::vector<Tag> firstMarked = entries(first);
    try {
        const OM::RollbackScope scope;
        secondCols[0]->erase_items(0);
        firstCols[1]->erase_items(0);
        Make<TABNOT_col>()->insert_items(0, first);
        throw std::runtime_error("fails");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(entries(first), firstMarked) << "the scope's changes only";
    EXPECT_EQ(entries(second), secondBefore);
    secondCols[2]->erase_items(0);  // recorded anew, where the scope's records were
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(entries(first), firstBefore);
    EXPECT_EQ(entries(second), secondBefore);
}

TEST_F(ObjectManagerTest, ALongReferrerListAnswersInOrderThroughRemovalsAndDeletions) {
    // A long list leaves holes where entries go and squeezes them out later: every answer must
    // stay that of the list in order, whatever the holes, across the squeezing and the way back
    // below the long length. One column refers twice; the latest of its entries goes first.
    const Tag cell = Make<TABNOT_cell>()->GetTag();
    std::vector<TABNOT_col*> cols;
    std::vector<Tag> model;
    for (int i = 0; i < 80; ++i) {
        cols.push_back(Make<TABNOT_col>());
        cols.back()->insert_items(0, cell);
        model.push_back(cols.back()->GetTag());
        if (i == 5) {
            cols[3]->insert_items(0, cell);
            model.push_back(cols[3]->GetTag());
        }
    }
    const Tag row = Make<TABNOT_row>()->GetTag();
    TABNOT_row::TaggedObjectFromTag(row)->insert_items(0, cell);
    model.push_back(row);
    const auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        const Tag answer = OM::OM_ask_first_referrer_of_class(cell, TABNOT_colClassId);
        const auto firstCol =
            std::find_if(model.begin(), model.end(), [&](Tag tag) { return tag != row; });
        EXPECT_EQ(answer, firstCol == model.end() ? NULL_TAG : *firstCol);
        EXPECT_EQ(OM::OM_ask_first_referrer_of_class(cell, TABNOT_rowClassId), row);
        EXPECT_EQ(OM::OM_ask_nm_referrer_entries_of_class(cell, TABNOT_colClassId),
                  model.size() - 1);
        std::vector<Tag> set = model;
        std::sort(set.begin(), set.end());
        set.erase(std::unique(set.begin(), set.end()), set.end());
        EXPECT_EQ(OM::OM_ask_referrers(cell), set);
        const auto entries = OM::OM_ask_referrer_entries(cell);
        EXPECT_EQ(std::vector<Tag>(entries.begin(), entries.end()), model);
    };
    const auto remove = [&](std::size_t i) {
        cols[i]->erase_items(0);
        model.erase(std::find(model.rbegin(), model.rend(), cols[i]->GetTag()).base() - 1);
    };
    remove(0);
    remove(3);  // its second entry
    check("the front and a repeated referrer");
    for (std::size_t i = 10; i < 40; ++i) remove(i);
    check("a run from the middle");
    const Tag deleted = cols[3]->GetTag();  // the object is gone after the delete
    OM_delete_object(deleted);
    std::erase(model, deleted);
    check("a deleted referrer");
    const int mark = OM::OM_UNDO_set_mark();
    const std::vector<Tag> atMark = model;
    for (std::size_t i = 40; i < 78; ++i) remove(i);
    check("below the long length");
    OM::OM_UNDO_undo_to_mark(mark);
    model = atMark;
    check("undone");
    cols[1]->insert_items(0, cell);
    model.push_back(cols[1]->GetTag());
    remove(1);
    check("added at the end and its earlier entry kept");
}

TEST_F(ObjectManagerTest, ALongReferrerListFindsEachReferrerAmongManyThroughScatteredRemovals) {
    // A long list finds where a referrer stands by its tag among hundreds: removals in scattered
    // order, of referrers made side by side and of ones that refer twice, must each take that
    // referrer's latest entry and leave every other one findable, up to the undo.
    const Tag cell = Make<TABNOT_cell>()->GetTag();
    std::vector<TABNOT_col*> cols;
    std::vector<Tag> model;
    for (int i = 0; i < 300; ++i) {
        cols.push_back(Make<TABNOT_col>());
        cols.back()->insert_items(0, cell);
        model.push_back(cols.back()->GetTag());
    }
    for (std::size_t i = 0; i < cols.size(); i += 7) {
        cols[i]->insert_items(0, cell);
        model.push_back(cols[i]->GetTag());
    }
    const auto entries = [&] {
        const auto span = OM::OM_ask_referrer_entries(cell);
        return std::vector<Tag>(span.begin(), span.end());
    };
    const int mark = OM::OM_UNDO_set_mark();
    const std::vector<Tag> atMark = model;
    for (std::size_t k = 0; k < 260; ++k) {
        TABNOT_col* col = cols[k * 37 % cols.size()];
        col->erase_items(0);
        model.erase(std::find(model.rbegin(), model.rend(), col->GetTag()).base() - 1);
        if (k % 20 == 0) {
            ASSERT_EQ(entries(), model) << "after " << k + 1 << " removals";
        }
    }
    EXPECT_EQ(entries(), model);
    EXPECT_EQ(OM::OM_ask_nm_referrer_entries_of_class(cell, TABNOT_colClassId), model.size());
    OM::OM_UNDO_undo_to_mark(mark);
    EXPECT_EQ(entries(), atMark);
}

TEST_F(ObjectManagerTest, ALongReferrerListComesBackInOrderAfterManyChangesUnderOneScope) {
    // A long list's order is put back from the changes made to it since the mark or the scope,
    // each at its position: many removals and appends under one scope, a squeeze or the fall
    // below the long length in the middle, a failed scope inside a mark's changes and a
    // committed one under the mark must all end in the exact order they started from.
    using Step = std::function<void(const std::vector<TABNOT_col*>&, Tag cell)>;
    const auto erase = [](TABNOT_col* col) { col->erase_items(0); };
    const auto add = [](TABNOT_col* col, Tag cell) { col->insert_items(0, cell); };
    const struct {
        const char* what;
        Step step;
    } cases[] = {
        {"removed from the front, middle and end, others added and one of them removed",
         [&](const auto& cols, Tag cell) {
             erase(cols[10]), erase(cols[30]), erase(cols[59]), erase(cols[11]);
             add(cols[30], cell);
             auto* added = Make<TABNOT_col>();
             add(added, cell);
             add(cols[10], cell);
             erase(added);
             add(Make<TABNOT_col>(), cell);
         }},
        {"more than half removed, then added again",
         [&](const auto& cols, Tag cell) {
             for (std::size_t i = 10; i < 50; ++i) erase(cols[i]);
             for (std::size_t i = 49; i >= 40; --i) add(cols[i], cell);
         }},
        {"referrers deleted, one of them referring twice",
         [&](const auto& cols, Tag cell) {
             OM_delete_object(cols[12]->GetTag());
             OM_delete_object(cols[40]->GetTag());
             add(Make<TABNOT_col>(), cell);
         }},
        {"all but a few removed, then some added",
         [&](const auto& cols, Tag cell) {
             for (std::size_t i = 10; i < 60; ++i) erase(cols[i]);
             for (std::size_t i = 20; i < 60; i += 3) add(cols[i], cell);
         }},
    };
    // Changes of their own before and after a scope under the mark.
    const Step before = [&](const auto& cols, Tag cell) {
        erase(cols[5]);
        add(Make<TABNOT_col>(), cell);
    };
    const Step after = [&](const auto& cols, Tag cell) {
        erase(cols[7]);
        add(cols[5], cell);
    };
    const auto fail = [](const std::function<void()>& changes) {
        try {
            const OM::RollbackScope scope;
            changes();
            throw std::runtime_error("fails");
        } catch (const std::runtime_error&) {
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Tag cell = Make<TABNOT_cell>()->GetTag();
        std::vector<TABNOT_col*> cols;
        for (int i = 0; i < 60; ++i) {
            cols.push_back(Make<TABNOT_col>());
            add(cols.back(), cell);
            if (i == 2) Make<TABNOT_row>()->insert_items(0, cell);
        }
        add(cols[12], cell);
        erase(cols[1]);  // an order that is not the order of the tags
        add(cols[1], cell);
        const auto entries = [&] {
            const auto span = OM::OM_ask_referrer_entries(cell);
            return std::vector<Tag>(span.begin(), span.end());
        };
        const auto check = [&](const std::vector<Tag>& expected, const char* what) {
            SCOPED_TRACE(what);
            EXPECT_EQ(entries(), expected);
            const auto firstCol = std::find_if(expected.begin(), expected.end(), [](Tag tag) {
                return TAG_ask_pointer_of_tag(tag)->GetClassId() == TABNOT_colClassId;
            });
            EXPECT_EQ(OM::OM_ask_first_referrer_of_class(cell, TABNOT_colClassId), *firstCol);
            EXPECT_EQ(OM::OM_ask_nm_referrer_entries_of_class(cell, TABNOT_colClassId),
                      expected.size() - 1);
        };
        const std::vector<Tag> start = entries();

        fail([&] { c.step(cols, cell); });
        check(start, "a failed scope");

        int mark = OM::OM_UNDO_set_mark();
        before(cols, cell);
        fail([&] { c.step(cols, cell); });
        after(cols, cell);
        OM::OM_UNDO_undo_to_mark(mark);
        check(start, "a failed scope among a mark's changes, undone");

        mark = OM::OM_UNDO_set_mark();
        before(cols, cell);
        {
            const OM::RollbackScope scope;
            c.step(cols, cell);
        }
        after(cols, cell);
        OM::OM_UNDO_undo_to_mark(mark);
        check(start, "a committed scope among a mark's changes, undone");

        {
            const OM::RollbackScope scope;
            before(cols, cell);
        }
        const std::vector<Tag> committed = entries();
        EXPECT_NE(committed, start);
        fail([&] { c.step(cols, cell); });
        check(committed, "a failed scope after a committed one");
    }
}

TEST_F(ObjectManagerTest, APartsObjectsOfAClassStayInTagOrderThroughDeletionsAndUndo) {
    // Deletions from the front, the middle and the back (past half of the list, so the gone
    // entries are swept), then an undo that brings them back in reverse: the part's cells are
    // answered in tag order, each once, and the walk over the part meets each of them.
    const Tag part = Make<TABNOT>()->GetTag();
    const OM::CreationPartScope scope(part);
    std::vector<Tag> cells;
    for (int i = 0; i < 12; ++i) cells.push_back(Make<TABNOT_cell>()->GetTag());
    const auto walk = [&] {
        std::vector<Tag> met;
        for (Tag at = OM::OM_ask_next_object_in_part(part, TABNOT_cellClassId, NULL_TAG); at;
             at = OM::OM_ask_next_object_in_part(part, TABNOT_cellClassId, at))
            met.push_back(at);
        return met;
    };
    const struct {
        const char* what;
        std::vector<std::size_t> deleted;
    } cases[] = {
        {"one from the middle", {5}},
        {"the front and the back", {0, 11}},
        {"more than half, from the middle out", {6, 5, 7, 4, 8, 3, 9}},
        {"all", {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int mark = OM::OM_UNDO_set_mark();
        std::vector<Tag> kept = cells;
        for (const std::size_t i : c.deleted) {
            OM_delete_object(cells[i]);
            std::erase(kept, cells[i]);
        }
        EXPECT_EQ(OM::OM_ask_objects_of_class_in_part(part, TABNOT_cellClassId), kept);
        EXPECT_EQ(walk(), kept);
        OM::OM_UNDO_undo_to_mark(mark);
        EXPECT_EQ(OM::OM_ask_objects_of_class_in_part(part, TABNOT_cellClassId), cells);
        EXPECT_EQ(walk(), cells);
    }
}
