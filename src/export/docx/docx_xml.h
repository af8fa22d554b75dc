#pragma once
// A small streaming XML writer for the package's parts, with the calls of
// QXmlStreamWriter the writer needs: it appends UTF-8 to one string and
// knows its few namespaces by their prefixes, which makes a long body
// several times cheaper to write than through QXmlStreamWriter.
#include <QString>
#include <string>
#include <vector>

namespace mirel::docx {

class XmlOut {
public:
    XmlOut();
    void writeStartDocument() { out_ += R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"; }
    void writeEndDocument();
    // Declared on the next element started.
    void writeNamespace(const QString& uri, const QString& prefix);
    void writeDefaultNamespace(const QString& uri);
    void writeStartElement(const QString& ns, const QString& name) { Open(ns, name, false); }
    void writeEmptyElement(const QString& ns, const QString& name) { Open(ns, name, true); }
    void writeAttribute(const QString& ns, const QString& name, const QString& value);
    void writeAttribute(const QString& name, const QString& value);
    void writeCharacters(const QString& text);
    void writeTextElement(const QString& ns, const QString& name, const QString& text);
    void writeEndElement();
    // The bytes written so far (the document ended first).
    std::string Take();

private:
    struct Namespace {
        QString uri;
        std::string prefix; // empty for the default namespace
    };
    void Open(const QString& ns, const QString& name, bool empty);
    void CloseTag();
    const std::string& Prefix(const QString& ns);
    void Escaped(const QString& text, bool attribute);

    std::string out_;
    std::vector<Namespace> known_;
    std::vector<Namespace> pending_;
    std::vector<std::string> open_; // qualified names of open elements
    bool tagOpen_ = false; // "<name attrs" written, ">" not yet
    bool tagEmpty_ = false;
};

} // namespace mirel::docx
