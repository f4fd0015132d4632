#include "platform/office/ProfileSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <optional>
#include <vector>

namespace office {

namespace {

const QString kRegistry = QStringLiteral("http://openoffice.org/2001/registry");
const QString kSchema = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString kSchemaInstance = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// A folder where the file goes: nothing reads or writes it.
const char* const kFolderInPlace = "на месте файла находится папка";

// The root is of the registry's namespace; the elements inside it (item,
// prop, node, value) are of none.
bool isRoot(const QXmlStreamReader& r)
{
    return r.namespaceUri() == kRegistry && r.name() == QLatin1StringView("items");
}

bool isPlain(const QXmlStreamReader& r, QLatin1StringView name)
{
    return r.namespaceUri().isEmpty() && r.name() == name;
}

QString registryAttribute(const QXmlStreamReader& r, QLatin1StringView name)
{
    return r.attributes().value(kRegistry, name).toString();
}

// An element directly under the root, as the first reading found it.
struct TopElement {
    bool complete = false;
    int children = 0;           // its child elements
    std::vector<int> keptProps;  // which of them set a kept setting
    bool dropped() const { return children > 0 && int(keptProps.size()) == children; }
};

// What the first reading found of the file.
struct Scan {
    bool root = false;       // the root is the registry's items
    bool wellFormed = false;  // read to its end without a fault
    std::vector<TopElement> elements;
    // Per kept setting, the values it is given: their text, nothing for a
    // value holding elements (a list's items), which is never the kept one.
    std::vector<std::vector<std::optional<QString>>> values;
};

Scan scan(const QByteArray& text, std::span<const ProfileSetting> kept)
{
    Scan s;
    s.values.resize(kept.size());
    QXmlStreamReader r(text);
    int depth = 0;
    QString itemPath;  // of the item being read
    int keptProp = -1;  // the kept setting the prop being read sets
    int keptValue = -1;  // the kept setting the value being read gives
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 1) {
                if (!isRoot(r))
                    return s;
                s.root = true;
            } else if (depth == 2) {
                s.elements.emplace_back();
                itemPath = isPlain(r, QLatin1StringView("item")) ? registryAttribute(r, QLatin1StringView("path")) : QString();
            } else if (depth == 3) {
                TopElement& e = s.elements.back();
                const int child = e.children++;
                keptProp = -1;
                if (itemPath.isEmpty() || !isPlain(r, QLatin1StringView("prop")))
                    break;
                const QString name = registryAttribute(r, QLatin1StringView("name"));
                for (size_t k = 0; k < kept.size(); ++k) {
                    if (itemPath == QLatin1StringView(kept[k].path) && name == QLatin1StringView(kept[k].name)) {
                        keptProp = int(k);
                        e.keptProps.push_back(child);
                        s.values[k].emplace_back(QString());
                        break;
                    }
                }
            } else if (depth == 4) {
                keptValue = keptProp >= 0 && isPlain(r, QLatin1StringView("value")) ? keptProp : -1;
                if (keptValue >= 0)
                    s.values[size_t(keptValue)].back() = QString();
            } else if (keptValue >= 0) {
                s.values[size_t(keptValue)].back().reset();
            }
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            if (depth == 4 && keptValue >= 0 && s.values[size_t(keptValue)].back())
                *s.values[size_t(keptValue)].back() += r.text();
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 2)
                s.elements.back().complete = true;
            else if (depth == 4)
                keptValue = -1;
            --depth;
            break;
        case QXmlStreamReader::EndDocument:
            s.wellFormed = true;
            break;
        default:
            break;
        }
    }
    return s;
}

bool holdsKept(const Scan& s, std::span<const ProfileSetting> kept)
{
    if (!s.wellFormed)
        return false;
    for (size_t k = 0; k < kept.size(); ++k) {
        const auto& values = s.values[k];
        if (values.empty() || std::any_of(values.begin(), values.end(), [&](const std::optional<QString>& v) {
                return !v || *v != QLatin1StringView(kept[k].value);
            }))
            return false;
    }
    return true;
}

// The writer is given every name as the file spells it, prefix and all,
// and every namespace declaration as an attribute ("xmlns:oor"): knowing of
// no namespace, it neither renames a prefix nor declares one of its own,
// and it escapes a declared namespace's name ("a&amp;b") as it does any
// attribute's value, which its own declarations do not.

// The attribute that declares `prefix` ("xmlns" for the default namespace).
QString declaration(QStringView prefix)
{
    return prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix.toString();
}

// How the items the program writes name the registry's attributes: by the
// prefix the root binds to it; where it binds none, each item binds one
// itself. Where the root binds a default namespace, each item unbinds it,
// its elements being of none.
struct ItemNames {
    QString prefix = QStringLiteral("oor");
    bool bindsPrefix = false;
    bool unbindsDefault = false;
};

ItemNames itemNamesUnder(const QXmlStreamReader& root)
{
    ItemNames names;
    names.bindsPrefix = true;
    if (!root.prefix().isEmpty()) {
        names.prefix = root.prefix().toString();
        names.bindsPrefix = false;
    }
    for (const QXmlStreamNamespaceDeclaration& d : root.namespaceDeclarations()) {
        if (d.prefix().isEmpty()) {
            names.unbindsDefault = !d.namespaceUri().isEmpty();
        } else if (names.bindsPrefix && d.namespaceUri() == kRegistry) {
            names.prefix = d.prefix().toString();
            names.bindsPrefix = false;
        }
    }
    return names;
}

void writeItem(QXmlStreamWriter& w, const ProfileSetting& s, const ItemNames& names)
{
    const QString prefix = names.prefix + QLatin1Char(':');
    w.writeStartElement(QStringLiteral("item"));
    if (names.unbindsDefault)
        w.writeAttribute(declaration({}), QString());
    if (names.bindsPrefix)
        w.writeAttribute(declaration(names.prefix), kRegistry);
    w.writeAttribute(prefix + QStringLiteral("path"), QString::fromUtf8(s.path));
    w.writeStartElement(QStringLiteral("prop"));
    w.writeAttribute(prefix + QStringLiteral("name"), QString::fromUtf8(s.name));
    w.writeAttribute(prefix + QStringLiteral("op"), QStringLiteral("fuse"));
    w.writeTextElement(QStringLiteral("value"), QString::fromUtf8(s.value));
    w.writeEndElement();
    w.writeEndElement();
    w.writeCharacters(QStringLiteral("\n"));
}

void writeItems(QXmlStreamWriter& w, std::span<const ProfileSetting> settings, const ItemNames& names)
{
    for (const ProfileSetting& s : settings)
        writeItem(w, s, names);
}

QByteArray freshFile(std::span<const ProfileSetting> kept, std::span<const ProfileSetting> fresh)
{
    const ItemNames names;
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeCharacters(QStringLiteral("\n"));
    w.writeStartElement(names.prefix + QStringLiteral(":items"));
    w.writeAttribute(declaration(names.prefix), kRegistry);
    w.writeAttribute(declaration(u"xs"), kSchema);
    w.writeAttribute(declaration(u"xsi"), kSchemaInstance);
    w.writeCharacters(QStringLiteral("\n"));
    writeItems(w, fresh, names);
    writeItems(w, kept, names);
    w.writeEndDocument();
    out += '\n';
    return out;
}

// A start element as the reader has it: its name, its namespace
// declarations and its attributes, with their prefixes.
void copyStartElement(const QXmlStreamReader& r, QXmlStreamWriter& w)
{
    w.writeStartElement(r.qualifiedName().toString());
    for (const QXmlStreamNamespaceDeclaration& d : r.namespaceDeclarations())
        w.writeAttribute(declaration(d.prefix()), d.namespaceUri().toString());
    for (const QXmlStreamAttribute& a : r.attributes())
        w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
}

// The file again, but for the items (or props) of kept settings, with the
// kept settings at the end of the root; of a file cut short (or damaged
// further on), the elements complete before the fault.
QByteArray edited(const QByteArray& text, const Scan& s, std::span<const ProfileSetting> kept)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    QXmlStreamReader r(text);
    int depth = 0;
    int top = -1;     // index of the element under the root being copied
    int child = -1;   // index of its child element being copied
    int skipUntil = 0;  // the depth whose end ends a skipped element; 0 none
    bool afterSkipped = false;  // the line break after a skipped element goes too
    bool keptWritten = false;
    bool stop = false;
    ItemNames names;  // of the kept items, as the root has them
    while (!stop && !r.atEnd()) {
        const QXmlStreamReader::TokenType token = r.readNext();
        if (r.hasError())
            break;
        if (skipUntil > 0) {
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
            } else if (token == QXmlStreamReader::EndElement) {
                if (depth == skipUntil) {
                    skipUntil = 0;
                    afterSkipped = true;
                }
                --depth;
            }
            continue;
        }
        const bool breakAfterSkipped = afterSkipped;
        afterSkipped = false;
        switch (token) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 1) {
                names = itemNamesUnder(r);
            } else if (depth == 2) {
                ++top;
                child = -1;
                const TopElement& e = s.elements[size_t(top)];
                if (!e.complete) {
                    --depth;
                    stop = true;
                    break;
                }
                if (e.dropped()) {
                    skipUntil = depth;
                    break;
                }
            } else if (depth == 3) {
                ++child;
                const auto& props = s.elements[size_t(top)].keptProps;
                if (std::find(props.begin(), props.end(), child) != props.end()) {
                    skipUntil = depth;
                    break;
                }
            }
            copyStartElement(r, w);
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 1) {
                writeItems(w, kept, names);
                keptWritten = true;
            }
            w.writeEndElement();
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (!(breakAfterSkipped && r.isWhitespace()))
                w.writeCurrentToken(r);
            break;
        case QXmlStreamReader::StartDocument:
            // The line break after the declaration is not read as text.
            w.writeStartDocument();
            w.writeCharacters(QStringLiteral("\n"));
            break;
        case QXmlStreamReader::EndDocument:
            break;
        default:
            w.writeCurrentToken(r);
            break;
        }
    }
    if (!keptWritten) {
        if (depth < 2 && !out.endsWith('\n'))
            w.writeCharacters(QStringLiteral("\n"));
        writeItems(w, kept, names);
    }
    w.writeEndDocument();
    if (!out.endsWith('\n'))
        out += '\n';
    return out;
}

// The file a write to `file` puts in place: the one its links lead to, as
// QSaveFile follows them (links that go round in a circle are written over
// themselves).
QString writtenFile(const QString& file)
{
    QFileInfo info(file);
    if (!info.isSymLink())
        return file;
    int depth = 128;
    while (--depth && info.isSymLink())
        info.setFile(info.symLinkTarget());
    return depth > 0 ? info.filePath() : file;
}

// Why `file` could not be written with `size` bytes: of the file the write
// went to and of its folder, where it was written beside it first.
QString writeProblem(const QString& file, qint64 size)
{
    const QString target = writtenFile(file);
    const QFileInfo info(target);
    if (info.isDir())
        return QString::fromUtf8(kFolderInPlace);
    const QString folder = info.absolutePath();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir())
        return QStringLiteral("нет папки ") + QDir::toNativeSeparators(folder);
    if (!folderInfo.isWritable())
        return QStringLiteral("нет права на запись в папку ") + QDir::toNativeSeparators(folder);
    if (info.exists() && !info.isWritable())
        return target == file ? QStringLiteral("нет права на запись в этот файл")
                              : QStringLiteral("нет права на запись в файл ") + QDir::toNativeSeparators(target);
    QStorageInfo disk(folder);
    disk.refresh();
    if (disk.isValid() && disk.bytesAvailable() < size + 4096)
        return QStringLiteral("недостаточно места на диске");
    return QStringLiteral("ошибка записи в файл ") + QDir::toNativeSeparators(target);
}

} // namespace

ProfileFileResult keepProfileSettings(const QString& file, std::span<const ProfileSetting> kept,
                                      std::span<const ProfileSetting> fresh)
{
    ProfileFileResult result;
    const QFileInfo info(file);
    if (info.isDir()) {
        result.problem = QString::fromUtf8(kFolderInPlace);
        return result;
    }
    QByteArray text;
    if (info.exists()) {
        QFile existing(file);
        if (!existing.open(QIODevice::ReadOnly)) {
            result.problem = !info.isReadable() ? QStringLiteral("нет права на чтение этого файла")
                                                : QStringLiteral("ошибка чтения этого файла");
            return result;
        }
        text = existing.readAll();
    }
    const Scan s = scan(text, kept);
    if (s.root && holdsKept(s, kept))
        return result;
    const QByteArray out = s.root ? edited(text, s, kept) : freshFile(kept, fresh);

    if (!QDir().mkpath(info.absolutePath())) {
        result.problem = QStringLiteral("не удалось создать папку ") + QDir::toNativeSeparators(info.absolutePath());
        return result;
    }
    // Unbuffered: a write that fails for want of room fails here, not
    // unnoticed while the file is closed (the empty file would then take
    // the old one's place).
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f.write(out) != out.size() || !f.commit()) {
        result.problem = writeProblem(file, out.size());
        return result;
    }
    result.changed = true;
    return result;
}

} // namespace office
