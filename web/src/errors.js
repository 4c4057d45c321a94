// The three ways a stored file can fail to open, told apart because the page
// says different things for them.

// The password does not open it (or, for the formats that cannot tell, the
// header is damaged).
export class BadPasswordError extends Error {
  constructor(why) {
    super(`Wrong password (${why})`);
    this.name = 'BadPasswordError';
  }
}

// The page's data is damaged: "File corrupted".
export class CorruptedError extends Error {
  constructor(why) {
    super(`File corrupted (${why})`);
    this.name = 'CorruptedError';
  }
}

// The file asks for more key-derivation work than the program ever writes.
export class TooCostlyError extends Error {
  constructor() {
    super('The file asks for more work than Vaultine allows; it was not made by Vaultine');
    this.name = 'TooCostlyError';
  }
}
