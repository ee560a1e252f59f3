/*
 * Stores an envelope as packed breakpoints and plays it back as a gain per sample position.
 * Prepare turns the points into tables of sample positions, levels and slopes, which GetLevel then
 * reads. GetLevel also remembers the last level it computed, in dB or as a linear gain, and the
 * release falls from that level. Positions should therefore be asked for in playing order, with
 * one at or shortly before the release position.
 */
#include "objects/envelope.h"

#include "objects/archive.h"
#include "platform/prompts.h"

#include <cmath>

namespace hx {
namespace {

constexpr float kSixth = 0.16666667f; // nearest float to 1/6

// 0 dB gives 1, -6 dB gives 0.5 and -60 dB about 0.001.
float Exp2Sixth(float db) {
    return static_cast<float>(std::exp2(db * kSixth));
}

} // namespace

CEnvelope::CEnvelope() {
    points_.push_back(0);
}

void CEnvelope::Assign(const CEnvelope& other) {
    points_ = other.points_;
    linearMask_ = other.linearMask_;
    releaseMs_ = other.releaseMs_;
    ResetEvaluation();
}

void CEnvelope::ResetEvaluation() {
    currentLevel_ = 0.0f;
    currentIsLinear_ = false;
    pointSamples_.clear();
    pointDb_.clear();
    pointGain_.clear();
    slopeDb_.clear();
    slopeGain_.clear();
    releaseSamples_ = 0;
    releaseSlope_ = 0.0f;
    // Rate 0 is what IsPrepared tests, so the cleared tables are rebuilt before they are read
    // again.
    preparedRate_ = 0;
}

int CEnvelope::PointTime(int index) const {
    if (index < 0 || index >= PointCount()) return 0;
    return static_cast<int>(points_[std::size_t(index)] & 0xFFFFu);
}

int CEnvelope::PointLevel(int index) const {
    if (index < 0 || index >= PointCount()) return 0;
    // The step through int16_t restores the sign: a high half of 0xFFF4 reads as -12.
    return static_cast<int16_t>(static_cast<uint16_t>(points_[std::size_t(index)] >> 16));
}

void CEnvelope::SetPoint(int index, int time, int level) {
    if (index < 0) return;
    // Slots skipped by the growth become 0, which is a point at 0 ms and 0 dB.
    if (std::size_t(index) >= points_.size()) points_.resize(std::size_t(index) + 1, 0);
    // 500 ms at -12 dB packs to 0xFFF401F4.
    points_[std::size_t(index)] = (uint32_t(uint16_t(level)) << 16) | uint32_t(uint16_t(time));
}

bool CEnvelope::IsLinear(int segment) const {
    // The mask has 32 bits and a shift by 32 or more is undefined; segments from 32 on are
    // therefore interpolated in dB.
    if (segment < 0 || segment > 31) return false;
    return (linearMask_ >> segment) & 1u;
}

void CEnvelope::SetLinear(int segment, bool on) {
    if (segment < 0 || segment > 31) return;
    if (on)
        linearMask_ |= 1u << segment;
    else
        linearMask_ &= ~(1u << segment);
}

uint32_t CEnvelope::Prepare(uint32_t sampleRate, bool force) {
    // The point and release setters leave preparedRate_ alone, so after them the same rate needs
    // force to rebuild the tables. A changed linear mask needs no rebuild, as GetLevel reads it
    // directly.
    if (sampleRate == preparedRate_ && !force) return releaseSamples_;
    std::size_t n = points_.size();
    pointSamples_.assign(n, 0);
    pointDb_.assign(n, 0.0f);
    pointGain_.assign(n, 0.0f);
    slopeDb_.assign(n, 0.0f);
    slopeGain_.assign(n, 0.0f);
    for (std::size_t j = 0; j < n; ++j) {
        pointSamples_[j] = sampleRate * uint32_t(PointTime(int(j))) / 1000u;
        pointDb_[j] = float(PointLevel(int(j)));
        pointGain_[j] = Exp2Sixth(pointDb_[j]);
    }
    for (std::size_t j = 0; j + 1 < n; ++j) {
        // Points on the same sample form a step: the slope stays 0 and nothing is divided by zero.
        // Times must not decrease, because the unsigned difference below would wrap.
        if (pointSamples_[j + 1] == pointSamples_[j]) continue;
        float span = float(pointSamples_[j + 1] - pointSamples_[j]);
        slopeDb_[j] = (pointDb_[j + 1] - pointDb_[j]) / span;
        slopeGain_[j] = (pointGain_[j + 1] - pointGain_[j]) / span;
    }
    // A positive slope marks a release that has not begun; GetLevel replaces it with the real one.
    // Playing again at the same rate needs force to set this mark anew.
    releaseSlope_ = 1.0f;
    releaseSamples_ = sampleRate * uint32_t(releaseMs_) / 1000u;
    preparedRate_ = sampleRate;
    return releaseSamples_;
}

uint32_t CEnvelope::GetReleaseLength() {
    if (!IsPrepared()) {
        UserPrompts().Show("Internal error: GetReleaseLength() called on uninitialized CEnvelope",
                           Icon::Exclamation);
        Prepare(44100);
    }
    return releaseSamples_;
}

float CEnvelope::GetLevel(uint32_t position, uint32_t releasePosition) {
    if (!IsPrepared()) {
        UserPrompts().Show("Internal error: GetLevel() called on uninitialized CEnvelope",
                           Icon::Exclamation);
        Prepare(44100);
    }
    if (position > releasePosition) {
        if (releaseSlope_ > 0.0f) {
            // A release of 0 becomes one sample, which avoids dividing by zero and reaches -60 dB
            // on the next sample.
            if (releaseSamples_ == 0) releaseSamples_ = 1;
            if (currentIsLinear_) {
                // The release runs in dB, so a linear gain is converted once: 0.5 becomes -6.
                // Clearing the flag keeps it from being converted twice.
                currentLevel_ = float(std::log(double(currentLevel_)) / std::log(2.0) * 6.0);
                currentIsLinear_ = false;
            }
            // From -12 dB over 480 samples the slope is -48 / 480 = -0.1 dB per sample.
            releaseSlope_ = (-60.0f - currentLevel_) / float(releaseSamples_);
        }
        float db = float(position - releasePosition) * releaseSlope_ + currentLevel_;
        return Exp2Sixth(db);
    }
    std::size_t n = pointSamples_.size();
    if (n == 0) return 0.0f;
    if (position >= pointSamples_[n - 1]) {
        // The last point is held until the release. No segment starts there, yet its mask bit
        // still chooses the form in which the level is remembered.
        if (IsLinear(int(n - 1))) {
            currentLevel_ = pointGain_[n - 1];
            currentIsLinear_ = true;
            return currentLevel_;
        }
        currentLevel_ = pointDb_[n - 1];
        currentIsLinear_ = false;
        return Exp2Sixth(currentLevel_);
    }
    std::size_t i = n - 1;
    // Stops with i one past the last point at or before position. With points at samples 0, 100,
    // 100 and 200, position 100 ends on the second 100, so a step takes its later level.
    while (i > 0 && pointSamples_[i - 1] > position)
        --i;
    if (i == 0) return 0.0f; // before the first breakpoint
    --i;
    float d = float(position - pointSamples_[i]);
    if (IsLinear(int(i))) {
        currentLevel_ = d * slopeGain_[i] + pointGain_[i];
        currentIsLinear_ = true;
        return currentLevel_;
    }
    currentLevel_ = d * slopeDb_[i] + pointDb_[i];
    currentIsLinear_ = false;
    return Exp2Sixth(currentLevel_);
}

void CEnvelope::Serialize(CObjectArchive& ar) {
    if (ar.IsLoading()) {
        releaseMs_ = ar.ReadLong();
        linearMask_ = ar.ReadDword();
        points_ = ar.ReadDwordArray();
        // The old tables describe the points just replaced, so a loaded envelope has to be
        // prepared again.
        ResetEvaluation();
    } else {
        ar.WriteDword(uint32_t(releaseMs_));
        ar.WriteDword(linearMask_);
        ar.WriteDwordArray(points_);
    }
}

} // namespace hx
