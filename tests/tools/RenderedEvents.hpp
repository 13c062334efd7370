#pragma once
// rotanova-render run from a test, and the events it lists ("frame status data1 data2"
// lines) read back.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

struct RenderedEvent {
    int64_t frame;
    int status;
    int data1;
    int data2;
    bool operator==(const RenderedEvent& o) const
    {
        return frame == o.frame && status == o.status && data1 == o.data1 && data2 == o.data2;
    }
};

inline std::ostream& operator<<(std::ostream& out, const RenderedEvent& e)
{
    return out << e.frame << ' ' << e.status << ' ' << e.data1 << ' ' << e.data2;
}

// Runs `command`, which writes its events to `events`; a failed run fails the test.
inline std::vector<RenderedEvent> renderedEvents(const std::string& command, const std::filesystem::path& events)
{
    std::filesystem::remove(events);
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<RenderedEvent> read;
    std::ifstream lines(events);
    RenderedEvent e{};
    while (lines >> e.frame >> e.status >> e.data1 >> e.data2)
        read.push_back(e);
    return read;
}
