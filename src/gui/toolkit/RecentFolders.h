#pragma once
#include <QString>
#include <string>

// The folder each kind of file was last read from or written to, so that the next file dialog
// of that kind starts where the user keeps such files. Kept in folders.xml in the user's
// configuration folder, saved atomically like every file of the program:
//   <?xml version="1.0"?>
//   <folders macros="/home/me/Documents/macros" setups="/home/me/Backups" />
// Only a read or write that succeeded moves a folder; a folder that is gone is forgotten.
class RecentFolders {
public:
    enum class Kind { Macros, Setups };

    // Read from path now; a missing or broken file remembers nothing.
    explicit RecentFolders(std::string path);
    // The program's one instance, in folders.xml of the user's configuration folder.
    static RecentFolders& instance();
    static std::string DefaultPath();

    // Where a dialog for this kind starts: the folder last used when it is still a folder, else
    // the user's Documents folder when there is one, else the home folder. Never the program's
    // folder (a dialog given no folder would open in the current one, which is the program's).
    QString StartFolder(Kind kind) const;
    // The start folder with a file name suggested in it.
    QString StartPath(Kind kind, const QString& suggestedName) const;
    // After file was read or written: its folder becomes the kind's. false when folders.xml
    // could not be saved (the choice holds for this run).
    bool Remember(Kind kind, const QString& file);

private:
    QString& Of(Kind kind) { return kind == Kind::Macros ? macros_ : setups_; }
    const QString& Of(Kind kind) const { return kind == Kind::Macros ? macros_ : setups_; }

    std::string path_;
    QString macros_;
    QString setups_;
};
