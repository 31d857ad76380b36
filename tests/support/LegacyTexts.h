#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <unicode/ucnv.h>

// Texts as older editors and Windows tools save them: real sentences of each language, a
// paragraph and a line, and the bytes of a text in a given encoding.

namespace LegacyTexts {

inline const QString russian = QStringLiteral(
    u"Привет, мир! Это короткий абзац на русском языке, написанный для проверки того, как программа "
    u"показывает текст в старых кодировках. Летом мы ездили к бабушке в деревню, где пили парное молоко "
    u"и купались в реке до самого заката.\n");
inline const QString russianLine = QStringLiteral(u"Привет, мир!\n");
inline const QString ukrainian = QStringLiteral(
    u"Добрий день! Цей текст написано українською мовою, щоб перевірити, як програма показує старі "
    u"кодування. Восени ми збирали яблука в саду й варили з них повидло, а взимку їли його з чаєм.\n");
inline const QString greek = QStringLiteral(
    u"Καλημέρα κόσμε! Αυτή είναι μια σύντομη παράγραφος στα ελληνικά, γραμμένη για να δοκιμάσουμε πώς "
    u"εμφανίζεται το κείμενο σε παλιές κωδικοποιήσεις. Άνοιξη και καλοκαίρι πήγαμε στο νησί και "
    u"κολυμπήσαμε στη θάλασσα κάθε μέρα.\n");
inline const QString traditionalChinese = QStringLiteral(
    u"你好，世界！這是一段用繁體中文寫的短文，用來測試程式如何顯示舊編碼的文字。去年夏天我們到海邊旅行，"
    u"每天都在沙灘上散步，看著太陽慢慢落下。\n");
inline const QString simplifiedChinese = QStringLiteral(
    u"你好，世界！这是一段用简体中文写的短文，用来测试程序如何显示旧编码的文字。去年夏天我们到海边旅行，"
    u"每天都在沙滩上散步，看着太阳慢慢落下。中华人民共和国成立以来，城市发展很快。\n");
inline const QString chineseLine = QStringLiteral(u"中华人民共和国\n");
inline const QString korean = QStringLiteral(
    u"안녕하세요, 세계! 이것은 오래된 인코딩으로 저장된 글을 프로그램이 어떻게 보여 주는지 확인하기 위해 쓴 "
    u"짧은 한국어 문단입니다. 지난 여름 우리는 바닷가로 여행을 가서 매일 모래사장을 걸으며 해가 지는 것을 "
    u"보았습니다.\n");
inline const QString japanese = QStringLiteral(
    u"こんにちは、世界！これは古い文字コードで保存された文章をプログラムがどのように表示するかを確かめるために"
    u"書いた短い日本語の段落です。去年の夏、私たちは海辺へ旅行し、毎日砂浜を散歩して夕日を眺めました。\n");
// Katakana without a space or a line break: no NUL in UTF-16, and read a byte at a time it
// looks like Latin-1 ("Õ0¡0¤0ë0").
inline const QString katakana = QStringLiteral(u"ファイルをコピーしています");
inline const QString french = QStringLiteral(
    u"Le café de la gare était fermé, alors nous avons marché jusqu'à la place du marché. Là, une vieille "
    u"dame nous a offert des crêpes et un verre de cidre. C'était une belle journée d'été.\n");
inline const QString polish = QStringLiteral(
    u"Zażółć gęślą jaźń. W Łodzi spotkaliśmy się z przyjaciółmi na śniadaniu, a potem poszliśmy na spacer "
    u"po parku. Było bardzo zimno, więc wróciliśmy wcześniej do domu.\n");
inline const QString turkish = QStringLiteral(
    u"Geçen yaz İstanbul'a gittik ve Boğaz'da uzun bir yürüyüş yaptık. Akşam yemeğinde balık ve pilav "
    u"yedik, sonra çay içerek gün batımını izledik. Şehrin ışıkları suya yansıyordu.\n");
inline const QString arabic = QStringLiteral(
    u"مرحبا بالعالم! هذه فقرة قصيرة باللغة العربية كتبت لاختبار كيفية عرض البرنامج للنصوص في الترميزات "
    u"القديمة. في الصيف الماضي سافرنا إلى البحر وكنا نمشي على الشاطئ كل يوم.\n");

// `text` in the bytes of the ICU converter `encoding` (UTF-16LE and UTF-16BE without a
// byte-order mark); every character must be in it.
inline QByteArray encoded(const char *encoding, const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open(encoding, &status);
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    QByteArray bytes(text.size() * 4 + 16, Qt::Uninitialized);
    const auto *units = reinterpret_cast<const UChar *>(text.utf16());
    const int32_t length =
        ucnv_fromUChars(converter, bytes.data(), int32_t(bytes.size()), units, int32_t(text.size()), &status);
    ucnv_close(converter);
    if (U_FAILURE(status))
        qFatal("%s can't hold the text: %s", encoding, u_errorName(status));
    bytes.truncate(length);
    return bytes;
}

// `text` without the characters whose UTF-16 holds a NUL (ASCII, and "一" and "가" among
// others): East Asian text as it comes in UTF-16 without a single NUL.
inline QString withoutNulInUtf16(QString text)
{
    text.removeIf([](QChar c) { return (c.unicode() & 0xFF) == 0 || (c.unicode() >> 8) == 0; });
    return text;
}

// Bytes that are no text and hold no NUL, as a file of data whose NULs were stripped.
inline QByteArray dataWithoutNul(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = char(1 + (seed >> 16) % 255);
    }
    return bytes;
}

} // namespace LegacyTexts
