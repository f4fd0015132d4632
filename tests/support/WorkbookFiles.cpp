/*
 * Builds spreadsheet files for tests without running an office. writeOds assembles the parts of an
 * OpenDocument spreadsheet as XML text and packs them with StoredZip, a zip writer that stores
 * every entry uncompressed. The ods* helpers return XML fragments: cells are joined into rows for
 * odsTable, and the joined tables become the tables argument of writeOds. StoredZip fills two
 * buffers as entries are added, the local entries and the central directory, and write joins them
 * and closes the archive with the end record.
 */
#include "support/WorkbookFiles.h"

#include <QFile>

#include <array>
#include <cstring>

namespace testsupport {
namespace {

// Little-endian, as zip fields are: 0x0800 becomes byte 0x00 followed by 0x08.
void put16(QByteArray& b, quint16 v)
{
    b.append(char(v & 0xff)).append(char(v >> 8));
}

void put32(QByteArray& b, quint32 v)
{
    // Low half first, so the whole 32-bit value stays little-endian.
    put16(b, quint16(v & 0xffff));
    put16(b, quint16(v >> 16));
}

quint32 crc32(const QByteArray& data)
{
    // Built once, on the first call, by running each byte value through eight shift-and-xor steps
    // of the CRC-32 that zip entries carry.
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Starts from all ones and inverts at the end, as standard CRC-32 does; an empty array gives
    // 0.
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data)
        c = table[(c ^ quint8(ch)) & 0xff] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

} // namespace

void StoredZip::add(const QByteArray& name, const QByteArray& data)
{
    const quint32 crc = crc32(data);
    // Where this entry's local header starts; the central record stores it so readers can find the
    // entry.
    const quint32 offset = quint32(out_.size());
    // One lambda writes both headers because they share most fields. The central one adds the
    // made-by version before the needed version, and five more fields after the extra-field
    // length.
    auto header = [&](bool central) {
        QByteArray h;
        put32(h, central ? 0x02014b50 : 0x04034b50);
        if (central)
            put16(h, 20);
        put16(h, 20);      // version needed
        put16(h, 0x0800);  // names in UTF-8
        put16(h, 0);       // stored
        // Modification time 0.
        put16(h, 0);
        put16(h, 0x21);  // 1980-01-01
        put32(h, crc);
        // Stored entries have equal compressed and uncompressed sizes, so the size is written
        // twice.
        put32(h, quint32(data.size()));
        put32(h, quint32(data.size()));
        put16(h, quint16(name.size()));
        put16(h, 0);
        if (central) {
            put16(h, 0);
            put16(h, 0);
            put16(h, 0);
            put32(h, 0);
            put32(h, offset);
        }
        return h + name;
    };
    // Local header and data go to out_ now; the central record waits in central_ until write.
    out_ += header(false) + data;
    central_ += header(true);
    ++count_;
}

bool StoredZip::write(const QString& path) const
{
    // The central directory follows the last entry directly, so its offset is out_.size().
    QByteArray all = out_ + central_;
    put32(all, 0x06054b50);
    put16(all, 0);
    put16(all, 0);
    // Entries on this disk and entries in total are the same count, since the archive is a single
    // disk.
    put16(all, count_);
    put16(all, count_);
    put32(all, quint32(central_.size()));
    // Sizes and offsets are written in 32 bits and counts in 16, so an archive must stay within
    // those widths.
    put32(all, quint32(out_.size()));
    put16(all, 0);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(all) == all.size();
}

bool writeOds(const QString& path, const QByteArray& tables, const QByteArray& activeSheet)
{
    const QByteArray ns = "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                          "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                          "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                          "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                          "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
                          "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" "
                          "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\" ";
    // The standard formats as a Russian office writes them: no language, and
    // an order the reading office takes from its own locale.
    const QByteArray dayMonth = "<number:day number:style=\"long\"/><number:text>.</number:text>"
                                "<number:month number:style=\"long\"/><number:text>.</number:text>";
    StoredZip zip;
    // The mimetype entry is added first and uncompressed, where OpenDocument readers look for it.
    zip.add("mimetype", "application/vnd.oasis.opendocument.spreadsheet");
    zip.add("META-INF/manifest.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
            "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
            "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
            "<manifest:file-entry manifest:full-path=\"settings.xml\" manifest:media-type=\"text/xml\"/>"
            "<manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>"
            "</manifest:manifest>");
    // Each cell style, ce1 to ce6, ties a data style to cells by name; the cell helpers below
    // refer to these names.
    zip.add("content.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content " + ns + "office:version=\"1.2\">"
            "<office:automatic-styles><number:date-style style:name=\"N1\">" + dayMonth
                + "<number:year number:style=\"long\"/></number:date-style>"
            "<number:boolean-style style:name=\"N2\"><number:boolean/></number:boolean-style>"
            "<number:date-style style:name=\"N37\" number:automatic-order=\"true\">" + dayMonth
                + "<number:year/></number:date-style>"
            "<number:date-style style:name=\"N72\" number:automatic-order=\"true\">" + dayMonth
                + "<number:year number:style=\"long\"/><number:text> </number:text><number:hours number:style=\"long\"/>"
                  "<number:text>:</number:text><number:minutes number:style=\"long\"/></number:date-style>"
            "<number:date-style style:name=\"N70\" number:automatic-order=\"true\" number:format-source=\"language\">"
            "<number:day/><number:text>.</number:text><number:month/><number:text>.</number:text><number:year/>"
            "<number:text> </number:text><number:hours number:style=\"long\"/><number:text>:</number:text>"
            "<number:minutes number:style=\"long\"/></number:date-style>"
            "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:parent-style-name=\"Default\" style:data-style-name=\"N1\"/>"
            "<style:style style:name=\"ce2\" style:family=\"table-cell\" style:parent-style-name=\"Default\" style:data-style-name=\"N2\"/>"
            "<style:style style:name=\"ce3\" style:family=\"table-cell\" style:parent-style-name=\"Default\"/>"
            "<style:style style:name=\"ce4\" style:family=\"table-cell\" style:parent-style-name=\"Default\" style:data-style-name=\"N37\"/>"
            "<style:style style:name=\"ce5\" style:family=\"table-cell\" style:parent-style-name=\"Default\" style:data-style-name=\"N72\"/>"
            "<style:style style:name=\"ce6\" style:family=\"table-cell\" style:parent-style-name=\"Default\" style:data-style-name=\"N70\"/>"
            "</office:automatic-styles><office:body><office:spreadsheet>" + tables + "</office:spreadsheet></office:body></office:document-content>");
    zip.add("meta.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-meta " + ns
                + "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" office:version=\"1.2\"><office:meta>"
                  "<meta:generator>LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2</meta:generator>"
                  "</office:meta></office:document-meta>");
    // ActiveTable names the sheet, activeSheet, that the document opens on.
    zip.add("settings.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-settings " + ns + "office:version=\"1.2\"><office:settings>"
            "<config:config-item-set config:name=\"ooo:view-settings\"><config:config-item-map-indexed config:name=\"Views\">"
            "<config:config-item-map-entry><config:config-item config:name=\"ViewId\" config:type=\"string\">view1</config:config-item>"
            "<config:config-item config:name=\"ActiveTable\" config:type=\"string\">" + activeSheet + "</config:config-item>"
            "</config:config-item-map-entry></config:config-item-map-indexed></config:config-item-set></office:settings></office:document-settings>");
    return zip.write(path);
}

QByteArray odsTextCell(const char* text)
{
    // text goes in as given, so any markup characters in it must already be escaped.
    return QByteArray("<table:table-cell office:value-type=\"string\"><text:p>") + text + "</text:p></table:table-cell>";
}

QByteArray odsDateCell(const char* iso)
{
    // A value with a time part, marked by 'T', gets ce5, with hours and minutes after the date. A
    // plain date gets ce4, day.month.year.
    return QByteArray("<table:table-cell table:style-name=\"") + (std::strchr(iso, 'T') ? "ce5" : "ce4")
        + "\" office:value-type=\"date\" office:date-value=\"" + iso + "\"/>";
}

QByteArray odsStandardDateTimeCell(const char* iso)
{
    // ce6 uses N70, whose order comes from the reading office's language settings rather than from
    // the file.
    return QByteArray("<table:table-cell table:style-name=\"ce6\" office:value-type=\"date\" office:date-value=\"") + iso
        + "\"/>";
}

QByteArray odsLogicalCell(bool value)
{
    // ce2 links the cell to the boolean data style N2.
    return QByteArray("<table:table-cell table:style-name=\"ce2\" office:value-type=\"boolean\" office:boolean-value=\"")
        + (value ? "true" : "false") + "\"/>";
}

QByteArray odsTable(const QByteArray& name, const QList<QByteArray>& rows)
{
    // name goes in unescaped as well; each entry of rows is one row's cells already joined.
    QByteArray out = "<table:table table:name=\"" + name + "\">";
    for (const QByteArray& r : rows)
        out += "<table:table-row>" + r + "</table:table-row>";
    return out + "</table:table>";
}

} // namespace testsupport
