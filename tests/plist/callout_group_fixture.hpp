/*
 * Builds the shared state for callout group tests and offers helpers that change and read it.
 * SetUp runs for each test and fills components and symbols in step, so symbols[k] belongs to
 * components[k]. Symbol() can add further symbols to a row, but only returns their tags and leaves
 * the symbols vector alone. Group and Ungroup send symbols through a builder commit, after which
 * Live, Origin and Data show what happened to them.
 */
#pragma once
// A parts list of four components, each row with one ID symbol in a front view whose leader ends
// on the row's component.
#include <vector>

#include "molvane/view.hpp"
#include "orlith/callout.hpp"
#include "orlith/id_symbol.hpp"
#include "plist_fixture.hpp"
#include "table/no/ind/callout_group_builder.hpp"
#include "table/no/ind/group_symbol_data.hpp"
#include "table/no/ind/plist_callout_group.hpp"

namespace PlistTest {

class CalloutGroupFixture : public PlistFixture {
protected:
    void SetUp() override {
        // The base set-up has to run first, because the lines below use root and assembly, which
        // this class does not set.
        PlistFixture::SetUp();
        const char* names[] = {"BOLT", "NUT", "WASHER", "PIN"};
        for (const char* name : names) components.push_back(Occurrence(root, name));
        plist = MakeGeneric();
        // Symbol() uses the row of its component and the view directly, so the rebuilt list and
        // the view have to be ready before the loop.
        Rebuild(plist);
        view = VIEW_create_for_test(assembly, "FRONT");
        for (std::size_t k = 0; k < components.size(); ++k)
            symbols.push_back(Symbol(components[k], {100.0 + 30.0 * k, 200.0, 0.0},
                                     {50.0 + 30.0 * k, 50.0, 0.0}));
    }

    // A circle of size 10 on the component's row, its leader ending at the point.
    Tag Symbol(Tag component, Orvik::Math::Point3 origin, Orvik::Math::Point3 end, int type = 1,
               int leaderType = 0) {
        const TEXT_owned_t upper(TEXT_create("1")), lower(TEXT_create(" "));
        const double at[3] = {origin.x, origin.y, origin.z};
        ANN_LEADER_terminator_t terminator;
        terminator.object = component;
        terminator.view = view;
        const double point[3] = {end.x, end.y, end.z};
        const Orvik::OM::CreationPartScope scope(assembly);
        const Tag symbol = ANN_CREATE_id_symbol(type, leaderType, upper.get(), lower.get(), at, 2,
                                                1, terminator, point);
        ANN_IDSYM_set_size(symbol, 10.0);
        // The leader leaves to the left, where its end lies: stub on the left.
        Orvik::Annot::LeaderDefinition leader = Live(symbol).GetNthLeader(0);
        leader.SetStubSide(end.x < origin.x ? 0 : 1);
        Live(symbol).EditNthLeader(0, leader);
        // Passing true makes this a primary callout of the row; a symbol added with false is a
        // reference symbol.
        plist->ask_row_of_member(component)->add_symbol(true, symbol);
        return symbol;
    }
    Orvik::Annot::IdSymbol& Live(Tag symbol) { return Orvik::Annot::ANN_IDSYM_ask_live(symbol); }
    Orvik::Math::Point3 Origin(Tag symbol) { return Live(symbol).ask_origin(); }

    // Groups the symbols through the builder, as a command does.
    void Group(const std::vector<Tag>& group, int layout = 0) {
        auto* builder = Orvik::Table::CalloutGroupBuilderFactory::Create(assembly);
        // Mode 0 groups and mode 1 ungroups. Mode, layout and symbols go in before the commit. The
        // helper returns void because ASSERT_EQ needs that.
        builder->SetCalloutBuilderMode(0);
        builder->SetCalloutGroupStyle(layout);
        builder->set_group_symbols(static_cast<int>(group.size()), group.data());
        Tag committed = NULL_TAG;
        ASSERT_EQ(Orvik::JAX_BUILDER_commit(builder->GetTag(), &committed), 0);
        Orvik::JAX_BUILDER_destroy(builder->GetTag());
    }
    void Ungroup(const std::vector<Tag>& group) {
        auto* builder = Orvik::Table::CalloutGroupBuilderFactory::Create(assembly);
        builder->SetCalloutBuilderMode(1);
        builder->set_group_symbols(static_cast<int>(group.size()), group.data());
        Tag committed = NULL_TAG;
        ASSERT_EQ(Orvik::JAX_BUILDER_commit(builder->GetTag(), &committed), 0);
        Orvik::JAX_BUILDER_destroy(builder->GetTag());
    }
    Orvik::Table::GroupSymbolData* Data(Tag symbol) {
        return Orvik::Table::GroupSymbolData_ask(symbol);
    }

    std::vector<Tag> components;
    std::vector<Tag> symbols;
    Orvik::PLIST* plist = nullptr;
    Tag view = NULL_TAG;
};

}  // namespace PlistTest
