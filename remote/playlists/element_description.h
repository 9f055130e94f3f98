// The element lists' describer: descrivioggetto, the line text, info text, picture number and
// colours of one element, from the element, the program's tables (songs, breaks, cards, URL entries,
// connection slots, the studio's language colours) and what the other parts say of it: the audio
// engine's streams, the rotation's request texts, the properties text and the texts of the other
// parts' tables.
//
// Threading: user-interface thread only, where the lists and those tables are written.
#pragma once

#include <string>

#include "remote/playlists/element_describer.h"
#include "remote/playlists/playlist_tables.h"

namespace vorna {

class DescriptionTexts;
class ElementMedia;
class PropertiesText;
class RequestTexts;

class ListElementDescriber final : public ElementDescriber {
public:
    ListElementDescriber(PlaylistTables state, ElementMedia& media, RequestTexts& requests, DescriptionTexts& texts,
                         PropertiesText& properties)
        : state_(state), media_(media), requests_(requests), texts_(texts), properties_(properties) {}

    ElementDescription descrivioggetto(playout_element& element) override;

private:
    struct Work;  // the texts, picture and colours while they are built
    void describe(playout_element& e, Work& w);
    void describe_request(playout_element& e, Work& w);
    void describe_song(playout_element& e, Work& w);
    void describe_media_file(const playout_element& e, Work& w);
    void describe_event(playout_element& e, Work& w);
    void describe_break_placeholder(playout_element& e, Work& w);
    void describe_random_file(playout_element& e, Work& w);
    void describe_stream(playout_element& e, Work& w);
    void describe_speech(const playout_element& e, Work& w);
    void apply_pictures(const playout_element& e, Work& w);
    void apply_colours(playout_element& e, Work& w);
    const sequence_record* break_at(int index) const;

    PlaylistTables state_;
    ElementMedia& media_;
    RequestTexts& requests_;
    DescriptionTexts& texts_;
    PropertiesText& properties_;
};

}  // namespace vorna
