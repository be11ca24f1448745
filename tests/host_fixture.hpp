#pragma once
#include <gtest/gtest.h>

#include "zentrak/session.hpp"

// Every test starts from a freshly started host.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override { Orvik::Host::ResetSession(); }
    void TearDown() override { Orvik::Host::ResetSession(); }
};
