#pragma once
// The addresses the parents' area can open: the sibling app's store page, the video channel
// and the link areas of the parents' menu. They are settings, not code: they come from
// <content>/Data/links.json, made from assets/config/links.json by tools/config/generate.py.
//
//   {
//     "siblingAppStore": "https://...",
//     "videoChannel": "https://...",
//     "linkWebsite":       {"androidURL": "...", "iosURL": "...", "amazonURL": "..."},
//     "linkPrivacyPolicy": {...},
//     "linkSupport":       {...}
//   }
//
// Anything that is not an http(s) address counts as empty, and whatever has no address is
// not shown, so nothing in the game leads nowhere.
#include <map>
#include <string>

// The three addresses of one link area.
struct ParentLinkArea {
    std::string iosURL;
    std::string androidURL;
    std::string amazonURL;
    // What a tap opens: the Android address, else the iOS one (the Amazon one is unused).
    std::string target() const { return androidURL.empty() ? iosURL : androidURL; }
};

class ParentLinks {
public:
    // Reads <content dir>/Data/links.json (a missing or broken file gives no addresses).
    static ParentLinks load();
    // Parses the text of such a file.
    static ParentLinks parse(const std::string& json);

    // A plain address setting ("siblingAppStore", "videoChannel"); "" when unset or unusable.
    std::string address(const std::string& key) const;
    // A link area's addresses ("linkWebsite", ...); each one "" when unset or unusable.
    ParentLinkArea area(const std::string& key) const;

    static constexpr const char* kSiblingAppStore = "siblingAppStore";
    static constexpr const char* kVideoChannel = "videoChannel";

private:
    std::map<std::string, std::string> addresses_;
    std::map<std::string, ParentLinkArea> areas_;
};
