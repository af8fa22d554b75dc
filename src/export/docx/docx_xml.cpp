/*
 * Streams XML as UTF-8 into one string. Open writes "<prefix:name" and leaves the start tag open
 * so that attributes can follow; the next element, text or end tag closes it. Namespaces are
 * matched to prefixes through known_, and a namespace first met by Open is declared on that
 * element. Attributes must be written right after their Open, before any other element or text.
 * Take ends every open element and hands the string over.
 */
#include "export/docx/docx_xml.h"

namespace mirel::docx {

XmlOut::XmlOut()
{
    out_.reserve(1 << 16);
}

void XmlOut::writeNamespace(const QString& uri, const QString& prefix)
{
    pending_.push_back(Namespace { uri, prefix.toStdString() });
    known_.push_back(pending_.back());
}

void XmlOut::writeDefaultNamespace(const QString& uri)
{
    writeNamespace(uri, QString());
}

// Checks for the same string data first, then compares by value. An unknown namespace gets "ns"
// plus the count of known ones as its prefix, e.g. "ns3" when three are known.
const std::string& XmlOut::Prefix(const QString& ns)
{
    // The namespaces are shared string constants: mostly the same data.
    for (const Namespace& n : known_)
        if (n.uri.constData() == ns.constData())
            return n.prefix;
    for (const Namespace& n : known_)
        if (n.uri == ns)
            return n.prefix;
    writeNamespace(ns, QStringLiteral("ns%1").arg(known_.size()));
    return known_.back().prefix;
}

void XmlOut::CloseTag()
{
    if (!tagOpen_)
        return;
    out_ += tagEmpty_ ? "/>" : ">";
    tagOpen_ = false;
}

void XmlOut::Open(const QString& ns, const QString& name, bool empty)
{
    CloseTag();
    std::string qualified = Prefix(ns);
    if (!qualified.empty())
        qualified += ':';
    qualified += name.toStdString();
    out_ += '<';
    out_ += qualified;
    // Namespaces queued by writeNamespace or Prefix are declared on this element, then cleared.
    for (const Namespace& n : pending_) {
        out_ += n.prefix.empty() ? std::string(" xmlns=\"") : " xmlns:" + n.prefix + "=\"";
        Escaped(n.uri, true);
        out_ += '"';
    }
    pending_.clear();
    tagOpen_ = true;
    tagEmpty_ = empty;
    // Empty elements stay off open_, so writeEndElement pairs with the last start element.
    if (!empty)
        open_.push_back(std::move(qualified));
}

void XmlOut::writeAttribute(const QString& ns, const QString& name, const QString& value)
{
    out_ += ' ';
    const std::string& prefix = Prefix(ns);
    if (!prefix.empty()) {
        out_ += prefix;
        out_ += ':';
    }
    out_ += name.toStdString();
    out_ += "=\"";
    Escaped(value, true);
    out_ += '"';
}

void XmlOut::writeAttribute(const QString& name, const QString& value)
{
    out_ += ' ';
    out_ += name.toStdString();
    out_ += "=\"";
    Escaped(value, true);
    out_ += '"';
}

// Works byte by byte on the UTF-8 form; bytes of multibyte characters are 0x80 or more and pass
// through the default case. In attributes, tab, LF and CR become character references, because
// attribute value normalization would otherwise turn them into spaces.
void XmlOut::Escaped(const QString& text, bool attribute)
{
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '&':
            out_ += "&amp;";
            break;
        case '<':
            out_ += "&lt;";
            break;
        case '>':
            out_ += "&gt;";
            break;
        case '"':
            out_ += attribute ? "&quot;" : "\"";
            break;
        case '\t':
        case '\n':
        case '\r':
            if (attribute)
                out_ += c == '\t' ? "&#9;" : (c == '\n' ? "&#10;" : "&#13;");
            else
                out_ += c;
            break;
        default:
            // Other control characters cannot stand in XML 1.0.
            if (static_cast<unsigned char>(c) >= 0x20)
                out_ += c;
            break;
        }
    }
}

void XmlOut::writeCharacters(const QString& text)
{
    CloseTag();
    Escaped(text, false);
}

void XmlOut::writeTextElement(const QString& ns, const QString& name, const QString& text)
{
    writeStartElement(ns, name);
    writeCharacters(text);
    writeEndElement();
}

void XmlOut::writeEndElement()
{
    if (open_.empty())
        return;
    // A start element with no content closes as "<name/>".
    if (tagOpen_ && !tagEmpty_) {
        out_ += "/>";
        tagOpen_ = false;
    } else {
        CloseTag();
        out_ += "</";
        out_ += open_.back();
        out_ += '>';
    }
    open_.pop_back();
}

void XmlOut::writeEndDocument()
{
    while (!open_.empty())
        writeEndElement();
    CloseTag();
}

std::string XmlOut::Take()
{
    writeEndDocument();
    return std::move(out_);
}

} // namespace mirel::docx
