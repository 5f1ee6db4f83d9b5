// config.INI as the desk reads and writes it: the section "General", Windows-1251 bytes
// with CR LF, numbers with the locale's decimal separator, every line the desk does not
// own (NAME among them) kept as it was.
#include "desk/Settings.h"
#include "guisupport/GuiHelpers.h"
#include "platform/DriveMap.h"
#include "platform/SystemLocale.h"
#include "storage/DorodLocale.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

using namespace vornelta;
using guisupport::cp1251;
using guisupport::readBytes;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { applyLocale(QLocale(QLocale::Russian)); }
    void TearDown() override { dorod::setFormatSettings(m_saved); }

    void writeConfig(const QString& text) { guisupport::writeBytes(path, cp1251(text)); }
    std::string config() const { return readBytes(path); }

    // A record where no value is its default, to see LoadConfig replace every one.
    static TSettings nonDefaults() {
        TSettings s;
        s.WordPrice = s.WordPriceP = s.WordPriceUr = s.PricePovtor = 9;
        s.BlockDelay = s.SymKol = s.XProb = 9;
        s.StringFirst = s.StringLast = s.OutDev = s.NAME = QStringLiteral("старое");
        return s;
    }

private:
    dorod::FormatSettings m_saved = dorod::formatSettings();

protected:
    guisupport::TempFolder folder;
    QString path = folder.file(kConfigFileName);
};

TEST_F(SettingsTest, MissingFileGivesEveryDefaultAndIsNotCreated) {
    TSettings s = nonDefaults();
    LoadConfig(path, s);
    EXPECT_EQ(s.WordPrice, 0);
    EXPECT_EQ(s.WordPriceP, 0);
    EXPECT_EQ(s.WordPriceUr, 0);
    EXPECT_EQ(s.PricePovtor, 0);
    EXPECT_EQ(s.BlockDelay, 0);
    EXPECT_EQ(s.SymKol, 0);
    EXPECT_EQ(s.XProb, 0);
    EXPECT_EQ(s.StringFirst, QString());
    EXPECT_EQ(s.StringLast, QString());
    EXPECT_EQ(s.OutDev, QString());
    EXPECT_EQ(s.NAME, QStringLiteral("НЕ ВВЕДЕНО !"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(SettingsTest, ReadsTheKeysOfGeneralInAnyLetterCase) {
    writeConfig(
        QStringLiteral("[Other]\r\nWordPrice=99\r\nNAME=Не тот\r\n"
                       "[general]\r\nwordprice=12,5\r\nWORDPRICEP = 7.25\r\nWordPriceUr=30\r\n"
                       "PricePovtor=15,75\r\nBlockDelay=40\r\nStringFirst=Бегущая строка\r\n"
                       "StringLast=Конец блока\r\nSymKol=250\r\nOutDev=C:\r\nXProb=3\r\n"
                       "NAME=Телеканал «Север»\r\n"));
    TSettings s = nonDefaults();
    LoadConfig(path, s);
    EXPECT_EQ(s.WordPrice, 12.5);
    EXPECT_EQ(s.WordPriceP, 7.25); // a point is read under a comma locale too
    EXPECT_EQ(s.WordPriceUr, 30);
    EXPECT_EQ(s.PricePovtor, 15.75);
    EXPECT_EQ(s.BlockDelay, 40);
    EXPECT_EQ(s.StringFirst, QStringLiteral("Бегущая строка"));
    EXPECT_EQ(s.StringLast, QStringLiteral("Конец блока"));
    EXPECT_EQ(s.SymKol, 250);
    EXPECT_EQ(s.OutDev, QStringLiteral("C:"));
    EXPECT_EQ(s.XProb, 3);
    EXPECT_EQ(s.NAME, QStringLiteral("Телеканал «Север»"));
}

TEST_F(SettingsTest, AnUnreadableNumberGivesItsDefault) {
    const std::pair<const char*, const char*> cases[] = {
        {"WordPrice", "abc"},        {"WordPrice", ""},        {"WordPriceP", "1 000"},
        {"WordPriceUr", "12,5 руб"}, {"PricePovtor", "1,2,3"}, {"PricePovtor", "1e999"},
        {"BlockDelay", "1,5"},       {"SymKol", "12abc"},      {"SymKol", "99999999999"},
        {"XProb", "десять"},
    };
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(std::string(key) + "=" + value);
        // A readable neighbour shows that the file itself was read.
        writeConfig(QStringLiteral("[General]\r\nOutDev=B:\r\n%1=%2\r\n")
                        .arg(QString::fromLatin1(key), QString::fromUtf8(value)));
        TSettings s = nonDefaults();
        LoadConfig(path, s);
        EXPECT_EQ(s.OutDev, QStringLiteral("B:"));
        EXPECT_EQ(s.WordPrice, 0);
        EXPECT_EQ(s.WordPriceP, 0);
        EXPECT_EQ(s.WordPriceUr, 0);
        EXPECT_EQ(s.PricePovtor, 0);
        EXPECT_EQ(s.BlockDelay, 0);
        EXPECT_EQ(s.SymKol, 0);
        EXPECT_EQ(s.XProb, 0);
    }
}

TEST_F(SettingsTest, FirstSaveCreatesTheTenKeysInOrderWithoutName) {
    TSettings s;
    s.WordPrice = 12.5;
    s.WordPriceP = 7.25;
    s.WordPriceUr = 1234.56;
    s.PricePovtor = 1e9;
    s.BlockDelay = 40;
    s.StringFirst = QStringLiteral("Бегущая строка");
    s.StringLast = QStringLiteral("Конец");
    s.SymKol = 250;
    s.OutDev = QStringLiteral("A:");
    s.XProb = 3;
    s.NAME = QStringLiteral("Не пишется");
    DriveMap drives;
    drives.setConfigured(QStringLiteral("A:"), QStringLiteral("/media/usb0"));
    const Result saved = SaveConfig(path, s, &drives);
    ASSERT_TRUE(saved) << saved.error().toStdString();
    EXPECT_EQ(config(),
              cp1251(QStringLiteral("[General]\r\nWordPrice=12,5\r\nWordPriceP=7,25\r\n"
                                    "WordPriceUr=1234,56\r\nPricePovtor=1000000000\r\n"
                                    "BlockDelay=40\r\nStringFirst=Бегущая строка\r\n"
                                    "StringLast=Конец\r\nSymKol=250\r\nOutDev=A:\r\nXProb=3\r\n"
                                    "[Drives]\r\nA=/media/usb0\r\n")));
}

TEST_F(SettingsTest, SaveKeepsEveryLineItDoesNotOwn) {
    writeConfig(QStringLiteral("; рабочее место кассира\r\n"
                               "[General]\r\n"
                               "NAME=Телеканал «Север»\r\n"
                               "WordPrice=1\r\n"
                               "Extra = оставить как есть\r\n"
                               "OutDev=A:\r\n"
                               "\r\n"
                               "[Other]\r\n"
                               "WordPrice=99\r\n"));
    TSettings s;
    LoadConfig(path, s);
    s.WordPrice = 2.5;
    s.OutDev = QStringLiteral("C:");
    s.StringFirst = QStringLiteral("Начало");
    s.NAME = QStringLiteral("Другое имя"); // the owner's, never written
    ASSERT_TRUE(SaveConfig(path, s));
    EXPECT_EQ(config(),
              cp1251(QStringLiteral("; рабочее место кассира\r\n"
                                    "[General]\r\n"
                                    "NAME=Телеканал «Север»\r\n"
                                    "WordPrice=2,5\r\n"
                                    "Extra = оставить как есть\r\n"
                                    "OutDev=C:\r\n"
                                    "WordPriceP=0\r\nWordPriceUr=0\r\nPricePovtor=0\r\n"
                                    "BlockDelay=0\r\nStringFirst=Начало\r\nStringLast=\r\n"
                                    "SymKol=0\r\nXProb=0\r\n"
                                    "\r\n"
                                    "[Other]\r\n"
                                    "WordPrice=99\r\n")));
}

TEST_F(SettingsTest, NumbersUseTheLocaleSeparatorAndReadBack) {
    const double values[] = {0, 0.1, 12.5, 1234.56, 0.01, 999999999.99};
    const std::pair<QLocale::Language, const char*> locales[] = {{QLocale::Russian, ","},
                                                                 {QLocale::English, "."}};
    for (const auto& [language, separator] : locales) {
        applyLocale(QLocale(language));
        for (double value : values) {
            SCOPED_TRACE(std::to_string(value) + " " + separator);
            TSettings s;
            s.PricePovtor = value;
            ASSERT_TRUE(SaveConfig(path, s));
            const std::string bytes = config();
            const size_t at = bytes.find("PricePovtor=");
            ASSERT_NE(at, std::string::npos);
            const std::string written = bytes.substr(at + 12, bytes.find('\r', at) - at - 12);
            const std::string foreign = std::string(*separator == ',' ? "." : ",") + " e\xA0";
            EXPECT_EQ(written.find_first_of(foreign), std::string::npos) << written;
            TSettings back;
            LoadConfig(path, back);
            EXPECT_EQ(back.PricePovtor, value) << written;
        }
    }
    applyLocale(QLocale(QLocale::Russian));
    EXPECT_EQ(formatConfigNumber(1234.5), QStringLiteral("1234,5"));
    applyLocale(QLocale(QLocale::English));
    EXPECT_EQ(formatConfigNumber(1234.5), QStringLiteral("1234.5"));
}

TEST_F(SettingsTest, FailedSaveSaysWhyAndLeavesTheFileAsItWas) {
    const QString original = QStringLiteral("[General]\r\nNAME=Канал\r\nStringFirst=Старый\r\n");
    writeConfig(original);
    TSettings s;
    LoadConfig(path, s);

    s.StringFirst = QStringLiteral("Цена Ω");
    Result saved = SaveConfig(path, s);
    QString error = saved.error();
    EXPECT_FALSE(saved);
    EXPECT_TRUE(error.contains(QStringLiteral("Ω"))) << error.toStdString();
    EXPECT_EQ(config(), cp1251(original));

    s.StringFirst = QStringLiteral("Новый");
    saved = SaveConfig(folder.file(QStringLiteral("нет такой папки/config.INI")), s);
    error = saved.error();
    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.isEmpty());

    const QString folderInstead = folder.file(QStringLiteral("dir.INI"));
    ASSERT_TRUE(QDir().mkpath(folderInstead));
    saved = SaveConfig(folderInstead, s);
    error = saved.error();
    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(folderInstead).isDir());
}

TEST_F(SettingsTest, TheDatabaseUrlIsKeptButNeverWithAPassword) {
    struct Case {
        const char* url;
        bool password;
    };
    for (const Case& c : {Case{"postgresql://desk@server/vornelta", false},
                          Case{"postgresql://server:5433/vornelta?sslmode=require", false},
                          Case{"host=server dbname=vornelta user=desk", false},
                          Case{"postgresql://desk:secret@server/vornelta", true},
                          Case{"postgres://server/vornelta?user=desk&password=secret", true},
                          Case{"host=server password=secret dbname=vornelta", true}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(databaseUrlHasPassword(QString::fromLatin1(c.url)), c.password);
        TSettings s;
        s.DatabaseUrl = QString::fromLatin1(c.url);
        const Result saved = SaveConfig(path, s);
        const QString error = saved.error();
        EXPECT_EQ(saved.ok(), !c.password);
        TSettings back;
        LoadConfig(path, back);
        // A refused save leaves whatever the file held before, never the password.
        EXPECT_EQ(config().find("secret"), std::string::npos);
        if (!c.password)
            EXPECT_EQ(back.DatabaseUrl, s.DatabaseUrl);
        else
            EXPECT_TRUE(error.contains(QStringLiteral("PGPASSWORD")));
    }
    // A desk on its folder writes no section.
    QFile::remove(path);
    ASSERT_TRUE(SaveConfig(path, TSettings()));
    EXPECT_EQ(config().find("Database"), std::string::npos);
}

} // namespace
