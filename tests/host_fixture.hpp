#pragma once
#include <gtest/gtest.h>

#include "table/no/ind/gridmark_init.hpp"
#include "zentrak/session.hpp"

// The host alone, freshly started: for tests of the host's own numbering and lists.
class BareHostTest : public ::testing::Test {
protected:
    void SetUp() override { Orvik::Host::ResetSession(); }
    void TearDown() override { Orvik::Host::ResetSession(); }
};

// Every other test starts from a freshly started host, with the library started as the host
// starts it.
class HostTest : public BareHostTest {
protected:
    void SetUp() override {
        BareHostTest::SetUp();
        GRIDMARK_init_ztufun();
    }
};
