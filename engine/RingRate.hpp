#pragma once
// A ring's rate: how many of its steps pass in one song step, one of a few fractions.
// A Ring holds it as a double (steps / per); the document writes it as "steps/per",
// or "steps" for whole numbers, and every text or value outside the set means 1.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rotanova {

struct RingRate {
    int32_t steps = 1; // ring steps ...
    int32_t per = 1; // ... per this many song steps
};

constexpr RingRate kRingRates[]
    = {{1, 4}, {1, 3}, {1, 2}, {2, 3}, {3, 4}, {1, 1}, {4, 3}, {3, 2}, {2, 1}, {3, 1}, {4, 1}};

constexpr std::size_t kRingRateCount = sizeof kRingRates / sizeof kRingRates[0];

// The most ring steps one song step can touch (the fastest rate, with the step before it
// and the one after that swing or nudge can move into it).
constexpr int kMaxRingStepsPerSongStep = 6;

constexpr double rateValue(RingRate rate) { return static_cast<double>(rate.steps) / rate.per; }

// The ring steps that start within a cycle of `cycle` song steps, before its end; whole-number
// rates (the default among them) divide by nothing.
constexpr int64_t ringStepsInCycle(RingRate rate, int64_t cycle)
{
    return rate.per == 1 ? cycle * rate.steps : (cycle * rate.steps + rate.per - 1) / rate.per;
}

// The ring step that plays at the start of song step `songStep` of a cycle: ring step k starts
// k × per / steps song steps in, so the last one started by then (rounded down before the cycle
// too). Every song step of the cycle starts before the ring's last step ends.
constexpr int64_t ringStepPlaying(RingRate rate, int64_t songStep)
{
    const int64_t started = songStep * rate.steps;
    if (rate.per == 1)
        return started;
    return started >= 0 ? started / rate.per : -((rate.per - 1 - started) / rate.per);
}

// The fraction a ring's value stands for; 1/1 for any value outside the set.
constexpr RingRate ringRateOf(double value)
{
    if (value == 1.0)
        return RingRate{};
    for (const RingRate& rate : kRingRates)
        if (value == rateValue(rate))
            return rate;
    return RingRate{};
}

// The document's text of a rate: "3/2", or "2" for a whole number.
inline std::string ringRateText(RingRate rate)
{
    return rate.per == 1 ? std::to_string(rate.steps) : std::to_string(rate.steps) + "/" + std::to_string(rate.per);
}

// The value a document's text stands for: whole numbers "N" or "N/D" (digits only) equal to
// one of the set's fractions; anything else reads as 1.
constexpr double readRingRate(std::string_view text)
{
    int64_t numbers[2] = {0, 1};
    int part = 0;
    bool digits = false;
    for (const char c : text) {
        if (c == '/' && part == 0 && digits) {
            part = 1;
            numbers[1] = 0;
            digits = false;
        } else if (c >= '0' && c <= '9' && numbers[part] < 1000000) {
            numbers[part] = numbers[part] * 10 + (c - '0');
            digits = true;
        } else {
            return 1.0;
        }
    }
    if (!digits || numbers[0] == 0 || numbers[1] == 0)
        return 1.0;
    for (const RingRate& rate : kRingRates)
        if (numbers[0] * rate.per == numbers[1] * rate.steps)
            return rateValue(rate);
    return 1.0;
}

} // namespace rotanova
