// CEnvelope: a breakpoint amplitude envelope in dB over time, and its evaluation into a
// linear gain per sample position (six decibels per doubling).
//
// Breakpoints are 32-bit values: low 16 bits the time in ms (unsigned), high 16 bits the
// level in dB (signed). Segment i runs from breakpoint i to i + 1 and is interpolated in
// linear amplitude when bit i of the linear mask is set, else in dB. The envelope is
// written in place inside its owner (no object tag).
//
// Evaluation: Prepare(rate) builds the tables for a sample rate; GetLevel(position,
// releasePosition) returns the gain at a position, falling in a straight line in dB towards
// -60 dB over the release length once position passes releasePosition. GetLevel allocates
// nothing; an envelope with no breakpoints gives 0 before its release.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hx {

class CObjectArchive;

class CEnvelope {
public:
    CEnvelope(); // one breakpoint (0 ms, 0 dB), empty mask, release 0 ms

    // Copies points, mask and release length; the copy must be prepared again.
    void Assign(const CEnvelope& other);
    // Fields in file order: release (dword), linear mask (dword), points (dword array).
    void Serialize(CObjectArchive& ar);

    int PointCount() const { return static_cast<int>(points_.size()); }
    int PointTime(int index) const;  // ms, 0..65535
    int PointLevel(int index) const; // dB, -32768..32767
    // Stores (time, level) at index, growing the array when index is past its end; both
    // values keep 16 bits. A negative index changes nothing.
    void SetPoint(int index, int time, int level);
    const std::vector<uint32_t>& Points() const { return points_; }
    void SetPoints(std::vector<uint32_t> points) { points_ = std::move(points); }

    uint32_t LinearMask() const { return linearMask_; }
    void SetLinearMask(uint32_t mask) { linearMask_ = mask; }
    bool IsLinear(int segment) const;     // false outside 0..31
    void SetLinear(int segment, bool on); // no change outside 0..31
    int ReleaseMs() const { return releaseMs_; }
    void SetReleaseMs(int ms) { releaseMs_ = ms; }

    // Builds the tables for sampleRate (unless already made for it and !force); returns
    // the release length in samples.
    uint32_t Prepare(uint32_t sampleRate, bool force = false);
    uint32_t GetReleaseLength();
    float GetLevel(uint32_t position, uint32_t releasePosition);

    bool IsPrepared() const { return preparedRate_ != 0; }
    uint32_t PreparedRate() const { return preparedRate_; }
    float CurrentLevel() const { return currentLevel_; }
    bool CurrentIsLinear() const { return currentIsLinear_; }

private:
    void ResetEvaluation();

    std::vector<uint32_t> points_;
    uint32_t linearMask_ = 0;
    int releaseMs_ = 0;

    // Evaluation state, never stored.
    float currentLevel_ = 0.0f;
    bool currentIsLinear_ = false;
    std::vector<uint32_t> pointSamples_;
    std::vector<float> pointDb_;
    std::vector<float> pointGain_;
    std::vector<float> slopeDb_;
    std::vector<float> slopeGain_;
    uint32_t releaseSamples_ = 0;
    float releaseSlope_ = 0.0f;
    uint32_t preparedRate_ = 0;
};

} // namespace hx
