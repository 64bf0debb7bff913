#pragma once
// What the face's implementation shares: the origin of a read cluster and the
// conversions between the face's types and the internals'.

#include <string>
#include <vector>

#include "clusterlab/Formats.h"
#include "clusterlab/Records.h"
#include "clusterlab/StopToken.h"
#include "common/Positions.h"
#include "formats/Formats.h"
#include "platform/StopToken.h"

namespace report {
struct Row;
}

namespace clusterlab {

// Where a cluster came from: the positions as it was made (in its unit), the same in our
// unit exactly as the readers (or kelvix) made them, and its cluster-file text and header.
struct Cluster::Origin {
    Positions asMade;
    Positions ourUnit;
    std::string clusterText;             // the text as read or as kelvix wrote it; or empty
    int rangeParameterInt = 0;
    int headerFlag = 0;
    std::vector<std::string> trailer;
};

struct StopToken::State {
    platform::StopToken own;
    bool program = false;
    const platform::StopToken& token() const { return program ? platform::programStopToken() : own; }
};

namespace detail {

formats::Units internalUnits(const Units& u);
Units faceUnits(const formats::Units& u);
formats::FileFormat internalFormat(Format f);
Format faceFormat(formats::FileFormat f);

// Refuses a cluster of no particles (made, not read: a file of none is refused when read)
// before it reaches the internals, which hold at least one.
void requireParticles(const Cluster& c);

// The positions of c in our unit as the internals take them.
Positions ourPoints(const Cluster& c);

// A cluster of frame k of s (its positions in s.units), with its origin. raw holds the
// same frames read in our unit's numbers as they stand in the file (s itself when the
// unit is ours).
Cluster clusterOf(const formats::Structure& s, const formats::Structure& raw, std::size_t k, const std::string& name);

// A cluster read from cluster-file text (kelvix's result, a record file) in our unit, then
// given the format, units and symbols of like.
Cluster clusterFromClusterText(const std::string& text, const std::string& name, const Cluster& like);

// A row of the records overview as the face gives it.
OverviewRow faceRow(const report::Row& r);

}  // namespace detail
}  // namespace clusterlab
