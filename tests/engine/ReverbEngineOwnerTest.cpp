/*
 * Checks that the owner hands back the atomic bound under each id, nullptr for an id never bound
 * or rebound to nullptr, and that a fresh owner's last host tempo reads 1.0.
 */
#include "engine/ReverbEngineOwner.h"

#include <gtest/gtest.h>

TEST (ReverbEngineOwner, LooksUpBoundValuesByIdAndReportsMissingOnes)
{
    ReverbEngineOwner owner;
    std::atomic<float> decay { 4.0f }, spread { 0.5f };
    owner.bindParameter ("parDecay", &decay);
    owner.bindParameter ("parSpread", &spread);

    EXPECT_EQ (owner.getRawParameterValue ("parDecay"), &decay);
    EXPECT_EQ (owner.getRawParameterValue ("parSpread"), &spread);
    EXPECT_EQ (owner.getRawParameterValue ("parPitch"), nullptr);

    owner.bindParameter ("parDecay", nullptr);
    EXPECT_EQ (owner.getRawParameterValue ("parDecay"), nullptr);
    EXPECT_DOUBLE_EQ (owner.lastHostBpm.load(), 1.0);
}
