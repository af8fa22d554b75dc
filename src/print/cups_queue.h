#pragma once
// Print queues of the system's print service (CUPS): their state, and
// handing a finished job file to one. Every failure carries the service's
// own reason.
#include <string>
#include <utility>
#include <vector>

namespace mirel::print {

struct QueueOutcome {
    bool ok = false;
    std::string message; // UTF-8; the service's reason on failure
    int jobId = 0;
};

// Whether the queue exists, is not stopped and accepts jobs.
QueueOutcome CheckQueue(const std::string& queue);

// Hands the PDF file to the queue as one job with these options (name,
// value: "copies", "sides", ...). The file may be removed afterwards.
QueueOutcome SubmitPdf(const std::string& queue, const std::string& path, const std::string& title,
    const std::vector<std::pair<std::string, std::string>>& options);

// Takes the print service's address again from the environment
// (CUPS_SERVER) or the system's settings, for a service started or moved
// while the program runs.
void RefreshPrintService();

// The queue jobs go to when none is named (empty when there is none).
std::string DefaultQueue();

} // namespace mirel::print
