#include "engine/url.hpp"

#include <gtest/gtest.h>

TEST(HttpsOrigin, OnlyAnHttpsAddressWithAPlainHostPasses) {
    struct Case {
        const char* setting;
        const char* origin; // nullptr: refused
    };
    const Case cases[] = {
        {"https://feedback.lorvane.app", "https://feedback.lorvane.app"},
        {"https://feedback.lorvane.app/", "https://feedback.lorvane.app"},
        {"https://localhost:8443//", "https://localhost:8443"},
        {"https://a-b.c9.example", "https://a-b.c9.example"},
        {"https://", nullptr},
        {"https:///", nullptr},
        {"https://host:", nullptr},
        {"https://host:0", nullptr},
        {"https://host:65536", nullptr},
        {"https://host:12ab", nullptr},
        {"https://:443", nullptr},
        {"http://feedback.lorvane.app", nullptr},
        {"HTTPS://feedback.lorvane.app", nullptr},
        {"https://user@host", nullptr},
        {"https://host/path", nullptr},
        {"https://host?x=1", nullptr},
        {"https://host#top", nullptr},
        {"https://.host", nullptr},
        {"https://host..app", nullptr},
        {"https://-host.app", nullptr},
        {"https://host.app.", nullptr},
        {"https://ho st", nullptr},
        {"https://[::1]", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        auto got = lv::httpsOrigin(c.setting);
        if (c.origin) {
            ASSERT_TRUE(got.has_value()) << c.setting;
            EXPECT_EQ(*got, c.origin) << c.setting;
        } else {
            EXPECT_FALSE(got.has_value()) << c.setting << " -> " << got.value_or("");
        }
    }
}

TEST(Url, SchemeCheckIgnoresCaseAndWantsSomethingAfterIt) {
    struct Case {
        const char* url;
        const char* scheme;
        bool want;
    };
    const Case cases[] = {
        {"https://example.org", "https://", true}, {"HTTPS://example.org", "https://", true},
        {"https://", "https://", false},           {"http://example.org", "https://", false},
        {"https:/example.org", "https://", false}, {"", "https://", false},
        {"mailto:a@b.org", "mailto:", true},       {" https://example.org", "https://", false},
    };
    for (const Case& c : cases) EXPECT_EQ(lv::hasScheme(c.url, c.scheme), c.want) << c.url;
}
