/*
 * Holds the fixed word lists from which the sample table is put together and hands them out as
 * read-only spans. Each state has one array of cities and one of area codes, both named from its
 * two-letter code, and a macro pastes that code to join them with a population and a zip range in
 * one kStates row. Cities, first names and surnames are ranked by position, the most common first;
 * states carry their own weight, and area codes and the company, street and mail words are drawn
 * evenly. Editing a list therefore changes the generated table even for the same seed.
 */
#include "SampleVocabulary.h"

#include <array>

namespace {

using std::string_view;

// The array length comes from the number of arguments, so a city can be added or dropped without
// touching a count; the generator sizes its pickers from the lists at run time.
#define CITIES(name, ...) constexpr string_view name[] = {__VA_ARGS__}
// The generator prints these numbers without padding, so each needs three digits to fit the "(907)
// " form.
#define AREAS(name, ...) constexpr int name[] = {__VA_ARGS__}

// The weight is 1 / (rank + 1.5), so Birmingham gets 0.667, Montgomery 0.4 and Huntsville 0.286.
// Reordering a list changes how often each city turns up.
CITIES(kAL, "Birmingham", "Montgomery", "Huntsville", "Mobile", "Tuscaloosa");
// With three entries the weights add up to 1.352, which gives Anchorage about 49% of the state's
// rows, Fairbanks 30% and Juneau 21%.
CITIES(kAK, "Anchorage", "Fairbanks", "Juneau");
CITIES(kAZ, "Phoenix", "Tucson", "Mesa", "Chandler", "Scottsdale", "Flagstaff");
CITIES(kAR, "Little Rock", "Fayetteville", "Fort Smith", "Jonesboro");
// A long list has a long tail: the fifteenth entry, Palo Alto, weighs 1 / 15.5, about a tenth of
// Los Angeles.
CITIES(kCA, "Los Angeles", "San Diego", "San Jose", "San Francisco", "Fresno", "Sacramento",
       "Long Beach", "Oakland", "Bakersfield", "Anaheim", "Santa Ana", "Riverside", "Pasadena",
       "Santa Barbara", "Palo Alto");
// Aurora stands here and under Illinois. Each state has its own picker, so the two are drawn
// independently, and a city name alone does not identify a state.
CITIES(kCO, "Denver", "Colorado Springs", "Aurora", "Fort Collins", "Boulder");
CITIES(kCT, "Bridgeport", "New Haven", "Hartford", "Stamford", "Waterbury");
CITIES(kDE, "Wilmington", "Dover", "Newark");
CITIES(kFL, "Jacksonville", "Miami", "Tampa", "Orlando", "St. Petersburg", "Tallahassee",
       "Fort Lauderdale", "Gainesville");
CITIES(kGA, "Atlanta", "Augusta", "Columbus", "Savannah", "Athens", "Macon");
CITIES(kHI, "Honolulu", "Hilo", "Kailua");
CITIES(kID, "Boise", "Meridian", "Nampa", "Idaho Falls", "Pocatello");
CITIES(kIL, "Chicago", "Aurora", "Naperville", "Joliet", "Rockford", "Springfield", "Peoria");
CITIES(kIN, "Indianapolis", "Fort Wayne", "Evansville", "South Bend", "Bloomington");
CITIES(kIA, "Des Moines", "Cedar Rapids", "Davenport", "Sioux City", "Iowa City");
CITIES(kKS, "Wichita", "Overland Park", "Kansas City", "Topeka", "Lawrence");
CITIES(kKY, "Louisville", "Lexington", "Bowling Green", "Owensboro");
CITIES(kLA, "New Orleans", "Baton Rouge", "Shreveport", "Lafayette", "Lake Charles");
CITIES(kME, "Portland", "Lewiston", "Bangor", "Augusta");
CITIES(kMD, "Baltimore", "Frederick", "Rockville", "Gaithersburg", "Annapolis");
CITIES(kMA, "Boston", "Worcester", "Springfield", "Cambridge", "Lowell");
CITIES(kMI, "Detroit", "Grand Rapids", "Warren", "Lansing", "Ann Arbor", "Flint");
CITIES(kMN, "Minneapolis", "Saint Paul", "Rochester", "Duluth", "Bloomington");
CITIES(kMS, "Jackson", "Gulfport", "Southaven", "Hattiesburg", "Biloxi");
// Kansas City is listed under Kansas too, and Springfield also under Illinois and Massachusetts;
// filtering a table by such a name can return rows of several states.
CITIES(kMO, "Kansas City", "St. Louis", "Springfield", "Columbia", "Independence");
CITIES(kMT, "Billings", "Missoula", "Great Falls", "Bozeman", "Helena");
CITIES(kNE, "Omaha", "Lincoln", "Bellevue", "Grand Island");
CITIES(kNV, "Las Vegas", "Henderson", "Reno", "Carson City");
CITIES(kNH, "Manchester", "Nashua", "Concord", "Dover");
CITIES(kNJ, "Newark", "Jersey City", "Paterson", "Elizabeth", "Trenton", "Princeton");
CITIES(kNM, "Albuquerque", "Las Cruces", "Rio Rancho", "Santa Fe");
// Seven entries weigh 2.044 together, so New York takes about a third of the state's rows, or some
// 2% of the whole table.
CITIES(kNY, "New York", "Buffalo", "Rochester", "Yonkers", "Syracuse", "Albany", "Ithaca");
CITIES(kNC, "Charlotte", "Raleigh", "Greensboro", "Durham", "Winston-Salem", "Asheville");
CITIES(kND, "Fargo", "Bismarck", "Grand Forks", "Minot");
CITIES(kOH, "Columbus", "Cleveland", "Cincinnati", "Toledo", "Akron", "Dayton");
CITIES(kOK, "Oklahoma City", "Tulsa", "Norman", "Broken Arrow", "Lawton");
CITIES(kOR, "Portland", "Salem", "Eugene", "Gresham", "Bend");
CITIES(kPA, "Philadelphia", "Pittsburgh", "Allentown", "Erie", "Reading", "Scranton", "Harrisburg");
CITIES(kRI, "Providence", "Warwick", "Cranston", "Newport");
// North Charleston has 16 characters, the greatest length in these lists; the City field is
// declared with 20.
CITIES(kSC, "Charleston", "Columbia", "North Charleston", "Greenville", "Spartanburg");
CITIES(kSD, "Sioux Falls", "Rapid City", "Aberdeen", "Brookings");
CITIES(kTN, "Nashville", "Memphis", "Knoxville", "Chattanooga", "Clarksville");
CITIES(kTX, "Houston", "San Antonio", "Dallas", "Austin", "Fort Worth", "El Paso", "Arlington",
       "Corpus Christi", "Plano", "Lubbock");
CITIES(kUT, "Salt Lake City", "West Valley City", "Provo", "Ogden", "St. George");
CITIES(kVT, "Burlington", "South Burlington", "Rutland", "Montpelier");
CITIES(kVA, "Virginia Beach", "Norfolk", "Chesapeake", "Richmond", "Arlington", "Alexandria",
       "Roanoke");
CITIES(kWA, "Seattle", "Spokane", "Tacoma", "Vancouver", "Bellevue", "Olympia");
CITIES(kWV, "Charleston", "Huntington", "Morgantown", "Parkersburg", "Wheeling");
CITIES(kWI, "Milwaukee", "Madison", "Green Bay", "Kenosha", "Racine");
// The smallest weight in kStates, 0.6, goes to this state and Vermont. In a million rows that
// means about 1,800 for Wyoming, of which Gillette, the last of four, gets around 250.
CITIES(kWY, "Cheyenne", "Casper", "Laramie", "Gillette");

// The prefix keeps these arrays apart from the city arrays, which use k with the same state code;
// the STATE macro relies on both prefixes.
AREAS(aAL, 205, 251, 256, 334);
// With a single entry every phone number of the state starts with (907). The index is still drawn:
// Below(1) returns 0 but advances the random stream, so the number of draws doesn't depend on the
// length of the list.
AREAS(aAK, 907);
AREAS(aAZ, 480, 520, 602, 623, 928);
AREAS(aAR, 479, 501, 870);
// One of these 19 codes is drawn evenly, about 5% each, and without regard to the city, so a San
// Diego row may carry 415.
AREAS(aCA, 209, 213, 310, 323, 408, 415, 510, 559, 619, 626, 650, 707, 714, 760, 805, 818, 909, 916,
      949);
AREAS(aCO, 303, 719, 720, 970);
AREAS(aCT, 203, 860);
AREAS(aDE, 302);
AREAS(aFL, 305, 321, 352, 407, 561, 727, 813, 850, 904, 954);
AREAS(aGA, 229, 404, 470, 478, 678, 706, 770, 912);
AREAS(aHI, 808);
AREAS(aID, 208);
AREAS(aIL, 217, 309, 312, 618, 630, 708, 773, 815, 847);
AREAS(aIN, 219, 260, 317, 574, 765, 812);
AREAS(aIA, 319, 515, 563, 641, 712);
AREAS(aKS, 316, 620, 785, 913);
AREAS(aKY, 270, 502, 606, 859);
AREAS(aLA, 225, 318, 337, 504, 985);
AREAS(aME, 207);
AREAS(aMD, 240, 301, 410, 443);
AREAS(aMA, 339, 413, 508, 617, 774, 781, 978);
AREAS(aMI, 231, 248, 269, 313, 517, 586, 616, 734, 810, 989);
AREAS(aMN, 218, 320, 507, 612, 651, 763, 952);
AREAS(aMS, 228, 601, 662);
AREAS(aMO, 314, 417, 573, 636, 660, 816);
AREAS(aMT, 406);
AREAS(aNE, 308, 402);
AREAS(aNV, 702, 725, 775);
AREAS(aNH, 603);
AREAS(aNJ, 201, 609, 732, 856, 908, 973);
AREAS(aNM, 505, 575);
AREAS(aNY, 212, 315, 347, 516, 518, 585, 607, 631, 716, 718, 845, 914);
AREAS(aNC, 252, 336, 704, 828, 910, 919, 980);
AREAS(aND, 701);
AREAS(aOH, 216, 234, 330, 419, 440, 513, 614, 740, 937);
AREAS(aOK, 405, 539, 580, 918);
AREAS(aOR, 458, 503, 541, 971);
AREAS(aPA, 215, 267, 412, 484, 570, 610, 717, 724, 814);
AREAS(aRI, 401);
AREAS(aSC, 803, 843, 864);
AREAS(aSD, 605);
AREAS(aTN, 423, 615, 629, 731, 865, 901, 931);
AREAS(aTX, 210, 214, 254, 281, 325, 361, 409, 432, 512, 713, 806, 817, 830, 832, 903, 915, 936, 940,
      956, 972, 979);
AREAS(aUT, 385, 435, 801);
AREAS(aVT, 802);
AREAS(aVA, 276, 434, 540, 571, 703, 757, 804);
AREAS(aWA, 206, 253, 360, 425, 509);
AREAS(aWV, 304, 681);
AREAS(aWI, 262, 414, 608, 715, 920);
AREAS(aWY, 307);

#undef CITIES
#undef AREAS

// One code names everything: STATE(CT, 3.6, 60, 69) becomes { "CT", 3.6, 60, 69, kCT, aCT }. Both
// arrays must be defined above, and a code without them fails to compile. The order of the values
// has to match the members of StateInfo.
#define STATE(code, population, zipLow, zipHigh) \
  { #code, population, zipLow, zipHigh, k##code, a##code }

// The population is a relative weight, not a count of rows. The column adds up to 330.8, so CA
// with 39.5 gets about 12% of the customers. The zip columns are the first and last three-digit
// prefix, both included. No two ranges overlap, so a prefix leads back to one state. Prefixes
// below 100 are written without their leading zeros, since C++ would read 060 as octal; the
// generator pads them, turning 60 into "060". Row order also matters: the generator keeps its city
// pickers in the same order and uses one index for both.
constexpr StateInfo kStates[] = {
    STATE(AL, 5.0, 350, 369),  STATE(AK, 0.7, 995, 999),  STATE(AZ, 7.2, 850, 865),
    STATE(AR, 3.0, 716, 729),  STATE(CA, 39.5, 900, 961), STATE(CO, 5.8, 800, 816),
    STATE(CT, 3.6, 60, 69),    STATE(DE, 1.0, 197, 199),  STATE(FL, 21.5, 320, 349),
    STATE(GA, 10.7, 300, 319), STATE(HI, 1.5, 967, 968),  STATE(ID, 1.8, 832, 838),
    STATE(IL, 12.8, 600, 629), STATE(IN, 6.8, 460, 479),  STATE(IA, 3.2, 500, 528),
    STATE(KS, 2.9, 660, 679),  STATE(KY, 4.5, 400, 427),  STATE(LA, 4.7, 700, 714),
    STATE(ME, 1.4, 39, 49),    STATE(MD, 6.2, 206, 219),  STATE(MA, 7.0, 10, 27),
    STATE(MI, 10.1, 480, 499), STATE(MN, 5.7, 550, 567),  STATE(MS, 3.0, 386, 397),
    STATE(MO, 6.2, 630, 658),  STATE(MT, 1.1, 590, 599),  STATE(NE, 2.0, 680, 693),
    STATE(NV, 3.1, 889, 898),  STATE(NH, 1.4, 30, 38),    STATE(NJ, 9.3, 70, 89),
    STATE(NM, 2.1, 870, 884),  STATE(NY, 20.2, 100, 149), STATE(NC, 10.4, 270, 289),
    STATE(ND, 0.8, 580, 588),  STATE(OH, 11.8, 430, 459), STATE(OK, 4.0, 730, 749),
    STATE(OR, 4.2, 970, 979),  STATE(PA, 13.0, 150, 196), STATE(RI, 1.1, 28, 29),
    STATE(SC, 5.1, 290, 299),  STATE(SD, 0.9, 570, 577),  STATE(TN, 6.9, 370, 385),
    STATE(TX, 29.1, 750, 799), STATE(UT, 3.3, 840, 847),  STATE(VT, 0.6, 50, 59),
    STATE(VA, 8.6, 220, 246),  STATE(WA, 7.7, 980, 994),  STATE(WV, 1.8, 247, 268),
    STATE(WI, 5.9, 530, 549),  STATE(WY, 0.6, 820, 831),
};

#undef STATE

// Ranked by position with weight 1 / (rank + 5): James gets 1/5 and Jennifer, the sixth, 1/10, so
// she is half as common. Nothing removes duplicates from this list, so a name entered twice would
// be drawn at both ranks. The longest, Christopher, has 11 characters; the FirstName field is
// declared with 15.
constexpr string_view kFirstNames[] = {
    "James",     "Mary",      "John",      "Patricia", "Robert",     "Jennifer",  "Michael",
    "Linda",     "William",   "Elizabeth", "David",    "Barbara",    "Richard",   "Susan",
    "Joseph",    "Jessica",   "Thomas",    "Sarah",    "Charles",    "Karen",     "Christopher",
    "Nancy",     "Daniel",    "Lisa",      "Matthew",  "Margaret",   "Anthony",   "Betty",
    "Donald",    "Sandra",    "Mark",      "Ashley",   "Paul",       "Dorothy",   "Steven",
    "Kimberly",  "Andrew",    "Emily",     "Kenneth",  "Donna",      "Joshua",    "Michelle",
    "Kevin",     "Carol",     "Brian",     "Amanda",   "George",     "Melissa",   "Edward",
    "Deborah",   "Ronald",    "Stephanie", "Timothy",  "Rebecca",    "Jason",     "Laura",
    "Jeffrey",   "Sharon",    "Ryan",      "Cynthia",  "Jacob",      "Kathleen",  "Gary",
    "Amy",       "Nicholas",  "Shirley",   "Eric",     "Angela",     "Jonathan",  "Helen",
    "Stephen",   "Anna",      "Larry",     "Brenda",   "Justin",     "Pamela",    "Scott",
    "Nicole",    "Brandon",   "Emma",      "Benjamin", "Samantha",   "Samuel",    "Katherine",
    "Gregory",   "Christine", "Frank",     "Debra",    "Alexander",  "Rachel",    "Raymond",
    "Catherine", "Patrick",   "Carolyn",   "Jack",     "Janet",      "Dennis",    "Ruth",
    "Jerry",     "Maria",     "Tyler",     "Heather",  "Aaron",      "Diane",     "Jose",
    "Virginia",  "Adam",      "Julie",     "Henry",    "Joyce",      "Nathan",    "Victoria",
    "Douglas",   "Olivia",    "Zachary",   "Kelly",    "Peter",      "Christina", "Kyle",
    "Lauren",    "Walter",    "Joan",      "Ethan",    "Evelyn",     "Jeremy",    "Judith",
    "Harold",    "Megan",     "Keith",     "Cheryl",   "Christian",  "Andrea",    "Roger",
    "Hannah",    "Noah",      "Martha",    "Gerald",   "Jacqueline", "Carl",      "Frances",
    "Terry",     "Gloria",    "Sean",      "Ann",      "Austin",     "Teresa",    "Arthur",
    "Kathryn",   "Lawrence",  "Sara",      "Jesse",    "Janice",     "Dylan",     "Jean",
    "Bryan",     "Alice",     "Joe",       "Madison",  "Jordan",     "Doris",     "Billy",
    "Abigail",   "Bruce",     "Julia",     "Albert",   "Judy",       "Willie",    "Grace",
    "Gabriel",   "Denise",    "Logan",     "Amber",    "Alan",       "Marilyn",   "Juan",
    "Beverly",   "Wayne",     "Danielle",  "Roy",      "Theresa",    "Ralph",     "Sophia",
    "Randy",     "Marie",     "Eugene",    "Diana",    "Vincent",    "Brittany",  "Russell",
    "Natalie",   "Elijah",    "Isabella",  "Louis",    "Charlotte",  "Bobby",     "Rose",
    "Philip",    "Alexis",    "Johnny",    "Kayla",
};

// These take the first ranks of the surname list, ahead of the made-up names, with weight 1 /
// (rank + 10): Smith gets 1/10 and Hernandez, the eleventh, 1/20. Names with an apostrophe, such
// as O'Brien, keep it in LastName but lose it in the email address. The names near the end that
// begin with "Sm" share that prefix with Smith, yet each is far rarer, as its rank is well over
// 200.
constexpr string_view kCommonSurnames[] = {
    "Smith",      "Johnson",   "Williams",   "Brown",     "Jones",      "Garcia",    "Miller",
    "Davis",      "Rodriguez", "Martinez",   "Hernandez", "Lopez",      "Gonzalez",  "Wilson",
    "Anderson",   "Thomas",    "Taylor",     "Moore",     "Jackson",    "Martin",    "Lee",
    "Perez",      "Thompson",  "White",      "Harris",    "Sanchez",    "Clark",     "Ramirez",
    "Lewis",      "Robinson",  "Walker",     "Young",     "Allen",      "King",      "Wright",
    "Scott",      "Torres",    "Nguyen",     "Hill",      "Flores",     "Green",     "Adams",
    "Nelson",     "Baker",     "Hall",       "Rivera",    "Campbell",   "Mitchell",  "Carter",
    "Roberts",    "Gomez",     "Phillips",   "Evans",     "Turner",     "Diaz",      "Parker",
    "Cruz",       "Edwards",   "Collins",    "Reyes",     "Stewart",    "Morris",    "Morales",
    "Murphy",     "Cook",      "Rogers",     "Gutierrez", "Ortiz",      "Morgan",    "Cooper",
    "Peterson",   "Bailey",    "Reed",       "Kelly",     "Howard",     "Ramos",     "Kim",
    "Cox",        "Ward",      "Richardson", "Watson",    "Brooks",     "Chavez",    "Wood",
    "James",      "Bennett",   "Gray",       "Mendoza",   "Ruiz",       "Hughes",    "Price",
    "Alvarez",    "Castillo",  "Sanders",    "Patel",     "Myers",      "Long",      "Ross",
    "Foster",     "Jimenez",   "Powell",     "Jenkins",   "Perry",      "Russell",   "Sullivan",
    "Bell",       "Coleman",   "Butler",     "Henderson", "Barnes",     "Gonzales",  "Fisher",
    "Vasquez",    "Simmons",   "Romero",     "Jordan",    "Patterson",  "Alexander", "Hamilton",
    "Graham",     "Reynolds",  "Griffin",    "Wallace",   "Moreno",     "West",      "Cole",
    "Hayes",      "Bryant",    "Herrera",    "Gibson",    "Ellis",      "Tran",      "Medina",
    "Aguilar",    "Stevens",   "Murray",     "Ford",      "Castro",     "Marshall",  "Owens",
    "Harrison",   "Fernandez", "McDonald",   "Woods",     "Washington", "Kennedy",   "Wells",
    "Vargas",     "Henry",     "Chen",       "Freeman",   "Webb",       "Tucker",    "Guzman",
    "Burns",      "Crawford",  "Olson",      "Simpson",   "Porter",     "Hunter",    "Gordon",
    "Mendez",     "Silva",     "Shaw",       "Snyder",    "Mason",      "Dixon",     "Munoz",
    "Hunt",       "Hicks",     "Holmes",     "Palmer",    "Wagner",     "Black",     "Robertson",
    "Boyd",       "Rose",      "Stone",      "Salazar",   "Fox",        "Warren",    "Mills",
    "Meyer",      "Rice",      "Schmidt",    "Garza",     "Daniels",    "Ferguson",  "Nichols",
    "Stephens",   "Soto",      "Weaver",     "Ryan",      "Gardner",    "Payne",     "Grant",
    "Dunn",       "Kelley",    "Spencer",    "Hawkins",   "Arnold",     "Pierce",    "Vazquez",
    "Hansen",     "Peters",    "Santos",     "Hart",      "Bradley",    "Knight",    "Elliott",
    "Cunningham", "Duncan",    "Armstrong",  "Hudson",    "Carroll",    "Lane",      "Riley",
    "Andrews",    "Alvarado",  "Ray",        "Delgado",   "Berry",      "Perkins",   "Hoffman",
    "Johnston",   "Matthews",  "Pena",       "Richards",  "Contreras",  "Willis",    "Carpenter",
    "Lawrence",   "Sandoval",  "O'Brien",    "O'Connor",  "D'Angelo",   "Smythe",    "Smalley",
    "Small",      "Smart",     "Smiley",     "Smoot",     "Smithers",   "Smyth",     "Smedley",
    "Smalls",
};

// The 70 stems are joined with the 39 endings below, which makes 2,730 pairs before repeats are
// dropped. A stem has at most five letters, so with the longest ending a name reaches 11, as in
// Blackington.
constexpr string_view kSurnameStems[] = {
    "Ab",   "Al",   "Ash",  "Bar",   "Bel",   "Ben",   "Black", "Brad", "Brook", "Cal",
    "Car",  "Chal", "Clay", "Cor",   "Craw",  "Dal",   "Dan",   "Del",  "Dun",   "El",
    "Fair", "Far",  "Fen",  "Gar",   "Gil",   "Glen",  "Gold",  "Hal",  "Har",   "Hol",
    "Hum",  "Kel",  "Ken",  "Kin",   "Lang",  "Lar",   "Lock",  "Mar",  "Mer",   "Mil",
    "Mor",  "Nor",  "Oak",  "Pem",   "Pen",   "Quin",  "Ran",   "Red",  "Ros",   "Rut",
    "Sal",  "Shel", "Stan", "Stock", "Sum",   "Tal",   "Thorn", "Tre",  "Wal",   "War",
    "Wel",  "Whit", "Win",  "York",  "Brent", "Crane", "Fern",  "Hemp", "Nash",  "Pick",
};

// The generator goes through all stems for one ending before it takes the next, so the names in
// "ley" are the most common of the made-up ones and those in "win" the rarest. Moving an ending
// moves its whole block of ranks.
constexpr string_view kSurnameEndings[] = {
    "ley",  "ton",   "ford",   "wood", "man",   "son",  "field", "well", "by",   "ridge",
    "ham",  "worth", "stead",  "more", "ling",  "er",   "ett",   "ins",  "ock",  "en",
    "ard",  "ers",   "ington", "bury", "combe", "dale", "gate",  "holt", "wick", "mont",
    "shaw", "ner",   "rick",   "ston", "ney",   "sby",  "croft", "lock", "win",
};

// Used for about 70% of the companies; the others start with the customer's surname. Some entries
// contain a space, so the first word of a company name is not always the whole entry.
constexpr string_view kCompanyWords[] = {
    "Summit",    "Pioneer",   "Harbor",     "Granite",      "Evergreen", "Lakeside",
    "Northstar", "Redwood",   "Blue Ridge", "Silver Creek", "Keystone",  "Liberty",
    "Frontier",  "Crescent",  "Prairie",    "Golden Gate",  "Riverbend", "Cascade",
    "Heritage",  "Meridian",  "Oakmont",    "Bayview",      "Ironwood",  "Maple Leaf",
    "Sunrise",   "Westfield", "Highland",   "Canyon",       "Coastal",   "Union",
};

// No entry is longer than 10 characters. Together with a 12-character first part and "& Sons" that
// exactly fills the 30 characters of the Company field, so a longer trade would overrun it.
constexpr string_view kCompanyTrades[] = {
    "Supply",     "Tools",    "Marine",     "Hardware", "Logistics", "Electric", "Foods",
    "Outfitters", "Builders", "Consulting", "Printing", "Software",  "Plumbing", "Auto Parts",
    "Dive Shop",  "Travel",   "Insurance",  "Medical",  "Furniture", "Traders",
};

// Goes last, after a space, which is why "& Sons" needs none of its own: "Smith Marine & Sons".
constexpr string_view kCompanyForms[] = {"Inc.", "LLC", "Co.", "Corp.", "Ltd.", "& Sons", "Group"};

// Drawn evenly, 2% for each of the 50 entries, and not tied to the city. The longest possible
// address, "9999 Washington Blvd, Apt 450", has 29 characters against a declared size of 30, which
// leaves room for one more letter.
constexpr string_view kStreetNames[] = {
    "Main",     "Oak",     "Maple",  "Park",     "Elm",       "Washington", "Lake",    "Hill",
    "Pine",     "Cedar",   "Walnut", "Sunset",   "Jefferson", "Lincoln",    "Madison", "Church",
    "Spring",   "Ridge",   "River",  "Highland", "Meadow",    "Forest",     "Willow",  "Chestnut",
    "Franklin", "Jackson", "Adams",  "Mill",     "Center",    "Broadway",   "Market",  "Union",
    "Water",    "Valley",  "Birch",  "Dogwood",  "Hickory",   "Magnolia",   "1st",     "2nd",
    "3rd",      "4th",     "5th",    "6th",      "7th",       "8th",        "9th",     "10th",
    "12th",     "15th",
};

// Four letters is the longest kind, and the address length above counts on it.
constexpr string_view kStreetKinds[] = {"St", "Ave", "Rd",  "Blvd", "Ln",
                                        "Dr", "Ct",  "Way", "Pl",   "Ter"};

// The example domains and the .test ending are reserved for documentation and testing, so a
// generated address can't reach a real mailbox. Keep to reserved names when adding one.
constexpr string_view kMailDomains[] = {"example.com", "example.net", "example.org", "mail.test",
                                        "inbox.test"};

}  // namespace

// The spans here and below point at constant arrays that live as long as the program, so callers
// may keep them, or views of single entries, without copying.
std::span<const StateInfo> States() { return kStates; }
std::span<const std::string_view> FirstNames() { return kFirstNames; }
// Only the head of the surname list; the generator adds the stem and ending pairs behind it.
std::span<const std::string_view> CommonSurnames() { return kCommonSurnames; }
std::span<const std::string_view> SurnameStems() { return kSurnameStems; }
std::span<const std::string_view> SurnameEndings() { return kSurnameEndings; }
std::span<const std::string_view> CompanyWords() { return kCompanyWords; }
std::span<const std::string_view> CompanyTrades() { return kCompanyTrades; }
std::span<const std::string_view> CompanyForms() { return kCompanyForms; }
// The ordinal entries such as "1st" are plain text like the rest, so an address may read "12 1st
// Ave".
std::span<const std::string_view> StreetNames() { return kStreetNames; }
std::span<const std::string_view> StreetKinds() { return kStreetKinds; }
std::span<const std::string_view> MailDomains() { return kMailDomains; }
