#pragma once
// Reading back what the .docx writer made, for tests: the package's parts
// through libzip and the XML through QXmlStreamReader.
#include <QString>
#include <QXmlStreamReader>
#include <map>
#include <string>
#include <vector>
#include <zip.h>

namespace mirel::test {

// Every entry of the zip by name; empty when the bytes are no zip.
inline std::map<std::string, std::string> ZipEntries(const std::string& bytes)
{
    std::map<std::string, std::string> out;
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &ze);
    zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY, &ze) : nullptr;
    zip_error_fini(&ze);
    if (!z) {
        if (src)
            zip_source_free(src);
        return out;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, i, 0, &st) < 0)
            continue;
        std::string data(st.size, '\0');
        if (zip_file_t* f = zip_fopen_index(z, i, 0)) {
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
        out[st.name] = data;
    }
    zip_close(z);
    return out;
}

// An element of a part: its qualified name and attributes as "prefix:name".
struct XmlElement {
    std::string name;
    std::map<std::string, std::string> attrs;
    std::string text; // the characters directly inside
};

// The elements in document order; `error` is set when the XML is not well formed.
inline std::vector<XmlElement> Elements(const std::string& xml, std::string* error = nullptr)
{
    std::vector<XmlElement> out;
    QXmlStreamReader r(QByteArray::fromStdString(xml));
    std::vector<size_t> open;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            XmlElement e;
            e.name = r.qualifiedName().toString().toStdString();
            for (const QXmlStreamAttribute& a : r.attributes())
                e.attrs[a.qualifiedName().toString().toStdString()] = a.value().toString().toStdString();
            open.push_back(out.size());
            out.push_back(std::move(e));
        } else if (r.isEndElement()) {
            open.pop_back();
        } else if (r.isCharacters() && !open.empty()) {
            out[open.back()].text += r.text().toString().toStdString();
        }
    }
    if (error)
        *error = r.hasError() ? r.errorString().toStdString() : std::string();
    return out;
}

inline int Count(const std::vector<XmlElement>& els, const std::string& name, const std::string& attr = {},
    const std::string& value = {})
{
    int n = 0;
    for (const XmlElement& e : els)
        if (e.name == name && (attr.empty() || (e.attrs.count(attr) && e.attrs.at(attr) == value)))
            ++n;
    return n;
}

// The text of all w:t elements, run after run.
inline std::string AllText(const std::vector<XmlElement>& els)
{
    std::string s;
    for (const XmlElement& e : els)
        if (e.name == "w:t")
            s += e.text;
    return s;
}

} // namespace mirel::test
