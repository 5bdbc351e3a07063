// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/decode/line_output.h"

#include "tools/mqtt/mqtt_output.h"

#include <ostream>

namespace kx::tools {

void LineOutput::line(const std::string &json, bool failed)
{
    if (full())
        return;
    if (limited_)
        --left_;
    // Queued first: a line printed by a decoder killed a moment later is on its way to the broker.
    if (broker_)
        broker_->line(json, failed);
    if (!quiet_)
        out_ << json << '\n';
}

void LineOutput::flush()
{
    out_.flush();
}

} // namespace kx::tools
