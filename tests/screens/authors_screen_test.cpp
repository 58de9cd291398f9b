#include "screens/authors_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <filesystem>
#include <string>

#include "screens/menu_screen.h"
#include "screens/screen_test_support.h"
#include "shell/language.h"
#include "support/app_fixture.h"

namespace kelvarium::testing {
namespace {

constexpr Color TILE_FILL{240, 243, 255};

class AuthorsScreenTest : public AppTest {
  protected:
    // Starts with the English file's author entries replaced by `authors`
    // (key -> name) and its contact map by `contacts` (removed when null).
    AuthorsScreen& start(const Json& authors, const Json& contacts = Json(),
                         Size size = {1600, 900},
                         const std::function<void(const std::filesystem::path&)>& tweak = {}) {
        const auto root = use_resource_copy();
        edit_language_file(root, "eng", [&](Json& texts) {
            Json kept = Json::object();
            for (const auto& [key, value] : texts.items()) {
                if (!key.starts_with("author"))
                    kept[key] = value;
            }
            for (const auto& [key, value] : authors.items())
                kept[key] = value;
            if (!contacts.is_null())
                kept["author_contacts"] = contacts;
            texts = kept;
        });
        if (tweak)
            tweak(root);
        make_app(size);
        app->onboarding_menu_done = true;
        app->active_screen = app->authors_screen.get();
        return *app->authors_screen;
    }
    Json two_authors() const {
        return {{"author_brellin", "Maro Brellin"}, {"author_sorvena", "Ilva Sorvena"}};
    }
    static bool shows_tile(const AuthorsScreen::AuthorCard& card) {
        const auto& photo = *card.photo;
        // Near the left edge, halfway down: the tile's fill, or the picture.
        return colors_near(photo.image.pixel(photo.rect.w / 8, photo.rect.h / 2), TILE_FILL, 0);
    }
};

TEST_F(AuthorsScreenTest, LayoutAt1600x900) {
    AuthorsScreen& authors = start(two_authors());
    ASSERT_EQ(authors.author_cards.size(), 2u);
    EXPECT_EQ(authors.author_cards[0].rect.x, 88);
    EXPECT_EQ(authors.author_cards[1].rect.x, 813);
    EXPECT_EQ(authors.author_cards[0].rect.w, 699);
    EXPECT_EQ(authors.author_cards[1].rect.w, 699);
    // The cards and the button stand in the middle of the room below the header: the room
    // above the cards and below the button differ by the button's margin at most.
    const int above = authors.author_cards[0].rect.y - authors.cards_top;
    const int below = 900 - authors.menu_button->rect.bottom();
    EXPECT_GT(above, 0);
    EXPECT_NEAR(above, below, 80);
    EXPECT_EQ(authors.logo_position, (Point{1332, 25}));
    EXPECT_EQ(authors.logo_surface.size(), (Size{180, 180}));
    EXPECT_EQ(authors.menu_button->rect.x, 640);
    EXPECT_EQ(authors.menu_button->rect.w, 320);
    EXPECT_EQ(authors.menu_button->rect.h, 64);
    EXPECT_LE(authors.menu_button->rect.y, 748);
    EXPECT_EQ(authors.menu_button->font.pixel_size(), 26);
    ASSERT_EQ(authors.header_surfaces.size(), 4u);
    EXPECT_EQ(authors.header_surfaces[0].rect.y, 25);
    for (const auto& line : authors.header_surfaces)
        EXPECT_EQ(line.rect.x, 88);
}

// At 4K the logo grows with everything else, and the page is not top-heavy.
TEST_F(AuthorsScreenTest, At4KTheLogoGrowsAndTheCardsStandInTheMiddle) {
    AuthorsScreen& authors = start(two_authors(), Json(), {3840, 2160});
    EXPECT_GE(authors.logo_surface.width(), 400);
    const int above = authors.author_cards[0].rect.y - authors.cards_top;
    const int below = 2160 - authors.menu_button->rect.bottom();
    EXPECT_LT(std::abs(above - below), 2160 / 8);
}

// The photo sits on the card's left and the texts beside it, top-aligned with it; the card is
// as tall as the taller of the two. A smaller scale makes the photo smaller.
TEST_F(AuthorsScreenTest, CardGeometryAtBothEndsOfTheScale) {
    AuthorsScreen& authors = start(two_authors());
    const AuthorsScreen::Author& author = authors.authors.front();
    const auto full = authors._prepare_card_layout(author, 699, 1.0);
    const int ip = std::max(16, 699 / 24);
    EXPECT_EQ(full.photo->rect, (IntRect{ip, ip, 209, 209}));
    EXPECT_GE(full.height, ip + 209 + ip);
    for (const auto& text : full.texts) {
        EXPECT_EQ(text.rect.x, ip + 209 + ip);
        EXPECT_LE(text.rect.right(), 699 - ip);
        EXPECT_LE(text.rect.bottom(), full.height);
    }
    const auto small = authors._prepare_card_layout(author, 699, 0.75);
    EXPECT_LT(small.photo->rect.w, full.photo->rect.w);
    EXPECT_LT(small.height, full.height);
    // Scales outside [0.75, 1] are clamped.
    EXPECT_EQ(authors._prepare_card_layout(author, 699, 0.5).photo->rect.w, small.photo->rect.w);
    EXPECT_EQ(authors._prepare_card_layout(author, 699, 2.0).photo->rect.w, full.photo->rect.w);
}

TEST_F(AuthorsScreenTest, NoAuthorKeysGiveBrellinAndSorvenaWithPhotos) {
    AuthorsScreen& authors = start(Json::object());
    ASSERT_EQ(authors.authors.size(), 2u);
    EXPECT_EQ(authors.authors[0].name, "Brellin");
    EXPECT_EQ(authors.authors[1].name, "Sorvena");
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_FALSE(authors.authors[i].image.empty());
        EXPECT_FALSE(shows_tile(authors.author_cards[i]));
    }
}

TEST_F(AuthorsScreenTest, AuthorsAreTheTextKeysInAlphabeticalOrder) {
    AuthorsScreen& authors =
        start({{"author_zed", "Zed Quill"}, {"author_adams", "Ann Adams"}, {"authority", 5}},
              {{"author_zed", {"  z@example.org ", "", 42}}, {"author_adams", "not a list"}});
    ASSERT_EQ(authors.authors.size(), 2u);
    EXPECT_EQ(authors.authors[0].name, "Ann Adams");
    EXPECT_EQ(authors.authors[1].name, "Zed Quill");
    EXPECT_TRUE(authors.authors[0].contacts.empty());
    EXPECT_EQ(authors.authors[1].contacts, (std::vector<std::string>{"z@example.org", "42"}));
}

TEST_F(AuthorsScreenTest, ContactsAddALabelAndTheirLines) {
    AuthorsScreen& authors =
        start(two_authors(), {{"author_sorvena", {"ilva@example.org", "@ilva"}}});
    const auto& without = authors.author_cards[0];
    const auto& with = authors.author_cards[1];
    EXPECT_EQ(without.texts.size(), 2u);  // name and tagline
    ASSERT_EQ(with.texts.size(), 5u);     // ... label and two lines
    // Cards of one row are as tall as the tallest of them; every text lies inside its card, in
    // one column right of the photo.
    EXPECT_EQ(without.rect.h, with.rect.h);
    for (const auto& text : with.texts) {
        EXPECT_EQ(text.rect.x, with.texts.front().rect.x);
        EXPECT_GT(text.rect.x, with.photo->rect.right());
        EXPECT_LE(text.rect.bottom(), with.rect.bottom());
    }
}

struct ColumnCase {
    Size window;
    int columns;
    friend void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.window; }
};

class AuthorsColumnsTest : public AuthorsScreenTest,
                           public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(AuthorsColumnsTest, ThreeAuthorsFillRowsLeftToRight) {
    AuthorsScreen& authors =
        start({{"author_a", "Ann Ash"}, {"author_b", "Bob Birch"}, {"author_c", "Cyd Cedar"}},
              Json(), GetParam().window);
    ASSERT_EQ(authors.author_cards.size(), 3u);
    int first_row_top = authors.author_cards.front().rect.y;
    for (const auto& card : authors.author_cards)
        first_row_top = std::min(first_row_top, card.rect.y);
    int in_first_row = 0;
    for (const auto& card : authors.author_cards)
        in_first_row += card.rect.y == first_row_top;
    EXPECT_EQ(in_first_row, GetParam().columns);
    EXPECT_EQ(authors.author_cards[1].rect.x > authors.author_cards[0].rect.x,
              GetParam().columns > 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, AuthorsColumnsTest,
                         // Cards too tall for the window even at three quarters go one more column
                         // to a row while each stays at least 400 wide.
                         ::testing::Values(ColumnCase{{1600, 900}, 3},    // area 1424
                                           ColumnCase{{1800, 1000}, 3},   // area 1600
                                           ColumnCase{{1024, 640}, 2}));  // area 912

TEST_F(AuthorsScreenTest, AuthorsWithoutPhotosGetInitialsTiles) {
    AuthorsScreen& authors = start({{"author_brellin", "Maro Brellin"}, {"author_x", "Xen"}});
    EXPECT_FALSE(shows_tile(authors.author_cards[0]));
    EXPECT_TRUE(shows_tile(authors.author_cards[1]));
}

TEST(AuthorInitials, FirstLettersOfTheFirstTwoWords) {
    EXPECT_EQ(author_initials("Maro Brellin"), "MB");
    EXPECT_EQ(author_initials("ada lovelace king"), "AL");
    EXPECT_EQ(author_initials("Xen"), "X");
    EXPECT_EQ(author_initials("  "), "");
    EXPECT_EQ(author_initials("мария ёлкина"), "МЁ");
    EXPECT_EQ(author_initials("Ильва Сорвена"), "ИС");
}

// A window too low for the cards shrinks them, and what still does not fit scrolls above the
// button, which stays inside the window.
TEST_F(AuthorsScreenTest, LowWindowShrinksTheCardsAndHoldsTheButton) {
    AuthorsScreen& authors = start(two_authors(), Json(), {1600, 500});
    EXPECT_LT(authors.card_scale, 1.0);
    EXPECT_GE(authors.card_scale, 0.75);
    EXPECT_LE(authors.menu_button->rect.bottom(), 650);
    EXPECT_LE(authors.cards_view.bottom(), authors.menu_button->rect.y);
}

TEST_F(AuthorsScreenTest, TallWindowKeepsFullScale) {
    AuthorsScreen& authors = start(two_authors(), Json(), {1600, 1400});
    EXPECT_DOUBLE_EQ(authors.card_scale, 1.0);
    EXPECT_EQ(authors.menu_button->rect.y, authors.cards_bottom + 44);
}

TEST_F(AuthorsScreenTest, MissingPicturesFallBack) {
    AuthorsScreen& authors = start(two_authors(), Json(), {1600, 900}, [](const auto& root) {
        std::filesystem::remove(root / "_internal/images/vorn_logo.png");
        std::filesystem::remove(root / "_internal/images/Maro_Brellin.jpg");
    });
    EXPECT_TRUE(authors.logo_surface.empty());
    EXPECT_TRUE(shows_tile(authors.author_cards[0]));
    EXPECT_FALSE(shows_tile(authors.author_cards[1]));
    EXPECT_TRUE(frame());
}

TEST_F(AuthorsScreenTest, LanguageSwitchCollectsAgainAndChangesTheTagline) {
    AuthorsScreen& authors = start(two_authors());
    const auto tagline_width = [&](const char* word) {
        return get_font(authors.author_cards[0].texts[1].px).text_width(word);
    };
    EXPECT_EQ(authors.author_cards[0].texts[1].rect.w, tagline_width("Author"));
    app->set_language("rus");
    EXPECT_EQ(authors.author_cards[0].texts[1].rect.w, tagline_width("Автор"));
    for (const auto& author : authors.authors)
        EXPECT_EQ(author.name, Language::instance().text(author.image_key));
}

TEST_F(AuthorsScreenTest, MenuButtonReturnsToTheMenu) {
    AuthorsScreen& authors = start(two_authors());
    const IntRect button = authors.menu_button->rect;
    push_click(button.x - 1, button.y + 10);
    frame();
    EXPECT_EQ(app->active_screen, &authors);
    push_click(button.x + 5, button.y + 10, SDL_BUTTON_RIGHT);
    frame();
    EXPECT_EQ(app->active_screen, app->menu_screen.get());
}

TEST_F(AuthorsScreenTest, CardsAreDrawnWhiteWithTheirPhotos) {
    AuthorsScreen& authors = start(two_authors());
    frame();
    const auto& card = authors.author_cards[0];
    // Cards taller than their band scroll in it, so look above the band's lower edge.
    const int bottom = std::min(card.rect.bottom(), authors.cards_view.bottom());
    EXPECT_TRUE(
        colors_near(surface_pixel(app->screen, card.rect.x + 10, bottom - 10), {255, 255, 255}, 0));
    const auto& photo = *card.photo;
    const Point probe{photo.rect.w / 2, photo.rect.h / 3};
    EXPECT_TRUE(
        colors_near(surface_pixel(app->screen, photo.rect.x + probe.x, photo.rect.y + probe.y),
                    photo.image.pixel(probe.x, probe.y), 1));
}

}  // namespace
}  // namespace kelvarium::testing
