/*
 * Checks that showing or hiding an object makes its OnEnable_Disable log the object's name and new
 * state and run the matching listeners, if it has any.
 */
#include <gtest/gtest.h>

#include "game/scene/on_enable_disable.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

using engine::Engine;
using engine::LogLevel;
using engine::LogLine;

TEST(OnEnableDisable, LogsTheObjectNameBeforeRunningItsActions) {
    Engine e;
    engine::LogCapture log;
    std::vector<std::string> order;
    auto* go = e.CreateObject("Panel");
    // Hidden first, because a component added to a shown object is enabled at once, before a
    // listener could be attached.
    go->SetActive(false);
    auto* relay = go->AddComponent<OnEnable_Disable>();
    relay->onEnable.AddListener([&] {
        // Read inside the listener: the last line must already be the Enabled one here, which
        // proves the order. The comparison of the whole log below cannot show that.
        order.push_back(log.Lines().empty() ? "" : log.Lines().back().text);
        order.push_back("shown");
    });
    relay->onDisable.AddListener([&] { order.push_back("hidden"); });

    go->SetActive(true);
    go->SetActive(false);
    EXPECT_EQ(order, (std::vector<std::string>{"Panel Enabled", "shown", "hidden"}));
    EXPECT_EQ(log.Lines(), (std::vector<LogLine>{{LogLevel::Info, "Panel Enabled"},
                                                 {LogLevel::Info, "Panel Disabled"}}));
}

TEST(OnEnableDisable, EmptyListsOnlyLog) {
    Engine e;
    engine::LogCapture log;
    auto* go = e.CreateObject("Popup");
    auto* relay = go->AddComponent<OnEnable_Disable>();  // shown at once
    relay->SetEnabled(false);
    relay->SetEnabled(true);
    EXPECT_EQ(log.Lines(), (std::vector<LogLine>{{LogLevel::Info, "Popup Enabled"},
                                                 {LogLevel::Info, "Popup Disabled"},
                                                 {LogLevel::Info, "Popup Enabled"}}));
}
