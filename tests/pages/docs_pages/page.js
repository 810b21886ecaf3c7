function okClicked() {
  clicks = clicks + 1;
  // `this` is the button whose click it is.
  this.SetText("Signed in " + clicks);
  print("signed in", user.GetText(), remember.GetCheck());
}
