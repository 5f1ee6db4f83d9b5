#include "desk/Settings.h"

#include "platform/DriveMap.h"
#include "platform/IniFile.h"
#include "platform/TextCodec.h"
#include "storage/DorodLocale.h"

#include <QFileInfo>

#include <cmath>
#include <cstdio>

namespace vornelta {

namespace {
const QString kGeneral = QStringLiteral("General");
const QString kPrint = QStringLiteral("Print");
const QString kDatabase = QStringLiteral("Database");
const QString kUrl = QStringLiteral("Url");

QString text(const IniFile& ini, const char* key, const QString& fallback) {
    return ini.value(kGeneral, QString::fromLatin1(key)).value_or(fallback);
}
} // namespace

bool databaseUrlHasPassword(const QString& url) {
    const QString trimmed = url.trimmed();
    if (trimmed.startsWith(QLatin1String("postgresql://")) ||
        trimmed.startsWith(QLatin1String("postgres://"))) {
        // postgresql://user:secret@host/db, or …?password=secret
        const QString rest = trimmed.section(QLatin1String("://"), 1);
        const QString authority = rest.section(QLatin1Char('/'), 0, 0);
        if (authority.contains(QLatin1Char('@')) &&
            authority.section(QLatin1Char('@'), 0, 0).contains(QLatin1Char(':')))
            return true;
        const QString query = rest.section(QLatin1Char('?'), 1);
        for (const QString& pair : query.split(QLatin1Char('&')))
            if (pair.section(QLatin1Char('='), 0, 0).trimmed() == QLatin1String("password"))
                return true;
        return false;
    }
    // host=server dbname=vornelta password=secret
    for (const QString& pair : trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (pair.section(QLatin1Char('='), 0, 0) == QLatin1String("password")) return true;
    return false;
}

QString formatConfigNumber(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    QString out = QString::fromLatin1(buf);
    out.replace(QLatin1Char('.'), QChar::fromLatin1(dorod::formatSettings().decimalSeparator));
    return out;
}

double parseConfigNumber(const QString& text, double fallback) {
    const std::optional<double> value = dorod::parseFloat(fromQt(text.trimmed()));
    return value && std::isfinite(*value) ? *value : fallback;
}

int parseConfigInteger(const QString& text, int fallback) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

void LoadConfig(const QString& path, TSettings& settings, DriveMap* drives) {
    IniFile ini;
    ini.load(path); // an unreadable file reads as an empty one: every key its default
    const TSettings defaults;
    const auto number = [&](const char* key, double fallback) {
        const auto v = ini.value(kGeneral, QString::fromLatin1(key));
        return v ? parseConfigNumber(*v, fallback) : fallback;
    };
    const auto integer = [&](const char* key, int fallback) {
        const auto v = ini.value(kGeneral, QString::fromLatin1(key));
        return v ? parseConfigInteger(*v, fallback) : fallback;
    };
    settings.WordPrice = number("WordPrice", defaults.WordPrice);
    settings.WordPriceP = number("WordPriceP", defaults.WordPriceP);
    settings.WordPriceUr = number("WordPriceUr", defaults.WordPriceUr);
    settings.PricePovtor = number("PricePovtor", defaults.PricePovtor);
    settings.BlockDelay = integer("BlockDelay", defaults.BlockDelay);
    settings.StringFirst = text(ini, "StringFirst", defaults.StringFirst);
    settings.StringLast = text(ini, "StringLast", defaults.StringLast);
    settings.SymKol = integer("SymKol", defaults.SymKol);
    settings.OutDev = text(ini, "OutDev", defaults.OutDev);
    settings.XProb = integer("XProb", defaults.XProb);
    settings.NAME = text(ini, "NAME", defaults.NAME);
    settings.Printer =
        ini.value(kPrint, QStringLiteral("Printer")).value_or(defaults.Printer).trimmed();
    const auto withoutPreview = ini.value(kPrint, QStringLiteral("ReceiptWithoutPreview"));
    settings.ReceiptWithoutPreview = withoutPreview ? parseConfigInteger(*withoutPreview, 0) != 0
                                                    : defaults.ReceiptWithoutPreview;
    settings.DatabaseUrl = ini.value(kDatabase, kUrl).value_or(QString()).trimmed();
    if (drives) drives->load(ini, QFileInfo(path).absolutePath() + QLatin1Char('/'));
}

Result SaveConfig(const QString& path, const TSettings& settings, const DriveMap* drives) {
    IniFile ini;
    QString error;
    if (!ini.load(path, &error)) return Result::failed(error);
    const auto put = [&](const char* key, const QString& value) {
        ini.setValue(kGeneral, QString::fromLatin1(key), value);
    };
    put("WordPrice", formatConfigNumber(settings.WordPrice));
    put("WordPriceP", formatConfigNumber(settings.WordPriceP));
    put("WordPriceUr", formatConfigNumber(settings.WordPriceUr));
    put("PricePovtor", formatConfigNumber(settings.PricePovtor));
    put("BlockDelay", QString::number(settings.BlockDelay));
    put("StringFirst", settings.StringFirst);
    put("StringLast", settings.StringLast);
    put("SymKol", QString::number(settings.SymKol));
    put("OutDev", settings.OutDev);
    put("XProb", QString::number(settings.XProb));
    // A desk that never chose a printer keeps a file without the section.
    const QString printerKey = QStringLiteral("Printer"),
                  previewKey = QStringLiteral("ReceiptWithoutPreview");
    const TSettings defaults;
    if (settings.Printer != defaults.Printer ||
        settings.ReceiptWithoutPreview != defaults.ReceiptWithoutPreview ||
        ini.value(kPrint, printerKey) || ini.value(kPrint, previewKey)) {
        ini.setValue(kPrint, printerKey, settings.Printer);
        ini.setValue(kPrint, previewKey,
                     settings.ReceiptWithoutPreview ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (databaseUrlHasPassword(settings.DatabaseUrl))
        return Result::failed(
            QStringLiteral("Пароль базы данных не записывается в %1: уберите его из "
                           "адреса и укажите в файле ~/.pgpass или в переменной PGPASSWORD.")
                .arg(kConfigFileName));
    // A desk on its folder keeps a file without the section.
    if (!settings.DatabaseUrl.isEmpty() || ini.value(kDatabase, kUrl))
        ini.setValue(kDatabase, kUrl, settings.DatabaseUrl);
    if (drives) drives->save(ini);
    if (!ini.save(path, &error)) return Result::failed(error);
    return Result();
}

} // namespace vornelta
