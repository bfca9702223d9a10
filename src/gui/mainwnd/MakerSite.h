#pragma once

// The maker's web site, opened by the logo link, and where problems are reported (About). The one
// place in the program that names them: placeholders until the project has a public home.
inline constexpr char kMakerSiteUrl[] = "https://kbdconf.example.com/";
inline constexpr char kProblemReportAddress[] = "maintainers@kbdconf.example.com";
