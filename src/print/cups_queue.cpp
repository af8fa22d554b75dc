/*
 * Asks the system's print service about a named queue and hands finished PDF files to it.
 * CheckQueue looks the destination up once and reads its state, its accepting flag and its state
 * reasons from the destination's options. Only when the queue is stopped or refuses jobs does it
 * send a second request, for the state message. SubmitPdf turns name/value pairs into a CUPS
 * option list for a single print-file call. Each failure leaves ok false and fills
 * QueueOutcome.message with the queue's name and the service's own reason.
 */
#include "print/cups_queue.h"

#include <cups/cups.h>

namespace mirel::print {

namespace {

// The library's text for the last CUPS error, with a fixed English fallback when it gives none or
// an empty one.
std::string LastError()
{
    const char* text = cupsLastErrorString();
    return text && *text ? text : "unknown error";
}

std::string Quoted(const std::string& queue)
{
    return "打印机“" + queue + "”";
}

// A missing option gives an empty string, so the comparisons in CheckQueue see it as an unknown
// value rather than failing.
std::string OptionOf(const cups_dest_t& dest, const char* name)
{
    const char* value = cupsGetOption(name, dest.num_options, dest.options);
    return value ? value : "";
}

// The text the service keeps about the queue's state (what the
// administrator gave when stopping it), empty when there is none.
std::string StateMessage(const std::string& queue)
{
    char uri[1024];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s", queue.c_str());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-state-message");
    // cupsDoRequest frees the request itself. A null response, such as an unreachable service,
    // leaves the message empty.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    std::string message;
    if (response) {
        if (ipp_attribute_t* attr = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
            if (const char* text = ippGetString(attr, 0, nullptr))
                message = text;
        ippDelete(response);
    }
    return message;
}

// The state message, followed by the state's keywords.
std::string ReasonOf(const std::string& queue, const std::string& reasons, const char* fallback)
{
    std::string text = StateMessage(queue);
    // Example: message "paper jam" with reasons "media-jam-error" gives "paper jam
    // (media-jam-error)". Without a message only the reasons remain, and "none" is never added.
    // When both are empty the fallback is returned.
    if (!reasons.empty() && reasons != "none")
        text += text.empty() ? reasons : " (" + reasons + ")";
    return text.empty() ? fallback : text;
}

} // namespace

QueueOutcome CheckQueue(const std::string& queue)
{
    QueueOutcome out;
    if (queue.empty()) {
        out.message = "没有指定打印机。";
        return out;
    }
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
    if (!dest) {
        // A lookup that found no such queue can leave the status at OK, so a fixed text replaces a
        // misleading success message.
        const ipp_status_t status = cupsLastError();
        out.message = Quoted(queue) + "不可用："
            + (status == IPP_STATUS_OK ? std::string("The printer or class does not exist.") : LastError());
        return out;
    }
    // The options are copied into strings before cupsFreeDests releases dest.
    const std::string state = OptionOf(*dest, "printer-state");
    const std::string accepting = OptionOf(*dest, "printer-is-accepting-jobs");
    const std::string reasons = OptionOf(*dest, "printer-state-reasons");
    cupsFreeDests(1, dest);
    // In IPP, printer-state 5 is "stopped" (3 is idle, 4 is processing).
    if (state == "5") {
        out.message = Quoted(queue) + "已停止：" + ReasonOf(queue, reasons, "Printer stopped.");
        return out;
    }
    if (accepting == "false" || accepting == "0") {
        out.message
            = Quoted(queue) + "不接受打印作业：" + ReasonOf(queue, reasons, "Not accepting jobs.");
        return out;
    }
    out.ok = true;
    return out;
}

QueueOutcome SubmitPdf(const std::string& queue, const std::string& path, const std::string& title,
    const std::vector<std::pair<std::string, std::string>>& options)
{
    QueueOutcome out;
    int count = 0;
    cups_option_t* list = nullptr;
    for (const auto& [name, value] : options)
        count = cupsAddOption(name.c_str(), value.c_str(), count, &list);
    // cupsPrintFile2 returns the new job's id, or 0 on failure. The option list is freed in both
    // cases.
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.c_str(), path.c_str(), title.c_str(), count, list);
    cupsFreeOptions(count, list);
    if (job <= 0) {
        out.message = Quoted(queue) + "拒绝了打印作业：" + LastError();
        return out;
    }
    out.ok = true;
    out.jobId = job;
    return out;
}

void RefreshPrintService()
{
    // A null name makes CUPS drop its cached server name and take the default again.
    cupsSetServer(nullptr);
}

std::string DefaultQueue()
{
    // A null name asks for the default destination.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest)
        return {};
    std::string name = dest->name ? dest->name : "";
    cupsFreeDests(1, dest);
    return name;
}

} // namespace mirel::print
