/*
 * Supplies the starter renamers as an XML property list built into the program. It holds five
 * renamers in display order, four with a single action and "Tidy Names" with two, which stand in
 * the order space to underscore, then change of case. An action's kind is the integer under Type,
 * here 1 for Find & Replace up to 6 for Sequence Number, so these numbers have to stay in step
 * with what the reader expects.
 */
#include "model/RenamerStorage.h"

// The renamers a first run starts with. Their formats are left out on purpose: the action
// reader gives each token-format kind its default format.
QByteArray LegacyStore::appSettingsResource()
{
    // The XML declaration follows the opening delimiter directly because XML allows nothing before
    // it, not even a line break. Quotes need no escaping in a raw string, but a closing
    // parenthesis followed by a quote would end it early. An ampersand still needs its XML form,
    // as in the Find & Replace name.
    return QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>RenameActionsSeq</key>
  <array>
    <dict>
      <key>Name</key><string>Date and Name</string>
      <key>Actions</key>
      <array>
        <dict><key>Name</key><string>Date</string><key>Type</key><integer>4</integer>
          <key>ApplyToSelection</key><integer>1</integer><key>SequenceDigits</key><integer>3</integer>
          <key>SequenceIncrementStep</key><integer>1</integer><key>SequenceStartFrom</key><integer>1</integer></dict>
      </array>
    </dict>
    <dict>
      <key>Name</key><string>Numbered</string>
      <key>Actions</key>
      <array>
        <dict><key>Name</key><string>Sequence Number</string><key>Type</key><integer>6</integer>
          <key>ApplyToSelection</key><integer>1</integer><key>SequenceDigits</key><integer>3</integer>
          <key>SequenceIncrementStep</key><integer>1</integer><key>SequenceStartFrom</key><integer>1</integer></dict>
      </array>
    </dict>
    <dict>
      <key>Name</key><string>Tidy Names</string>
      <key>Actions</key>
      <array>
        <dict><key>Name</key><string>Find &amp; Replace</string><key>Type</key><integer>1</integer>
          <key>Find</key><string> </string><key>Replace</key><string>_</string>
          <key>ApplyToSelection</key><integer>0</integer></dict>
        <dict><key>Name</key><string>Change Case</string><key>Type</key><integer>5</integer>
          <key>CaseSelectionType</key><integer>1</integer><key>ApplyToSelection</key><integer>1</integer></dict>
      </array>
    </dict>
    <dict>
      <key>Name</key><string>Music Tracks</string>
      <key>Actions</key>
      <array>
        <dict><key>Name</key><string>Music Tags</string><key>Type</key><integer>2</integer>
          <key>ApplyToSelection</key><integer>1</integer></dict>
      </array>
    </dict>
    <dict>
      <key>Name</key><string>Photo Size</string>
      <key>Actions</key>
      <array>
        <dict><key>Name</key><string>Image Info</string><key>Type</key><integer>3</integer>
          <key>ApplyToSelection</key><integer>1</integer></dict>
      </array>
    </dict>
  </array>
</dict>
</plist>
)");
}
