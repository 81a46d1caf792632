pub fn keep(flag: bool) -> u8 {
    // one branch
    if flag { 1 } else { 0 }
}

#[cfg(test)]
mod tests {
    #[test]
    fn t() {}
}
